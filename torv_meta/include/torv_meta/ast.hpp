#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <torv_meta/tree.hpp>

namespace torv_meta::ast {

// How a rule makes tokens and whether its body skips implicitly; the values are fixed.
enum class RuleType : std::uint8_t { Normal, Silent, Atomic, CompoundAtomic, NonAtomic };

// A grammar expression: a tree that owns its children, moved from pass to pass and copied only
// through `clone()`.
class Expr {
public:
    using Literal = tree::Literal;
    using InsensitiveLiteral = tree::InsensitiveLiteral;
    using Range = tree::Range;
    using Identifier = tree::Identifier;
    using PeekSlice = tree::PeekSlice;
    using PositivePredicate = tree::PositivePredicate<Expr>;
    using NegativePredicate = tree::NegativePredicate<Expr>;
    using Sequence = tree::Sequence<Expr>;
    using Choice = tree::Choice<Expr>;
    using Optional = tree::Optional<Expr>;
    using Repeat = tree::Repeat<Expr>;
    using RepeatOnce = tree::RepeatOnce<Expr>;
    using RepeatExact = tree::RepeatExact<Expr>;
    using RepeatMin = tree::RepeatMin<Expr>;
    using RepeatMax = tree::RepeatMax<Expr>;
    using RepeatMinMax = tree::RepeatMinMax<Expr>;
    using SkipUntil = tree::SkipUntil;
    using Push = tree::Push<Expr>;

    // The kinds in their fixed order: the index of a kind is its number.
    using Kind =
        std::variant<Literal, InsensitiveLiteral, Range, Identifier, PeekSlice, PositivePredicate,
                     NegativePredicate, Sequence, Choice, Optional, Repeat, RepeatOnce, RepeatExact,
                     RepeatMin, RepeatMax, RepeatMinMax, SkipUntil, Push>;

    template <class K>
        requires std::constructible_from<Kind, K&&>
    explicit Expr(K kind) : kind_(std::move(kind)) {}

    Expr(Expr&&) noexcept = default;
    Expr& operator=(Expr&&) noexcept = default;
    Expr(const Expr&) = delete;
    Expr& operator=(const Expr&) = delete;
    ~Expr() = default;

    static Expr literal(std::string text) { return Expr(Literal{std::move(text)}); }
    static Expr insensitive_literal(std::string text) {
        return Expr(InsensitiveLiteral{std::move(text)});
    }
    static Expr range(std::string start, std::string end) {
        return Expr(Range{std::move(start), std::move(end)});
    }
    static Expr identifier(std::string name) { return Expr(Identifier{std::move(name)}); }
    static Expr peek_slice(std::int32_t start, std::optional<std::int32_t> end) {
        return Expr(PeekSlice{start, end});
    }
    static Expr positive_predicate(Expr inner) {
        return Expr(PositivePredicate{boxed(std::move(inner))});
    }
    static Expr negative_predicate(Expr inner) {
        return Expr(NegativePredicate{boxed(std::move(inner))});
    }
    static Expr sequence(Expr lhs, Expr rhs) {
        return Expr(Sequence{boxed(std::move(lhs)), boxed(std::move(rhs))});
    }
    static Expr choice(Expr lhs, Expr rhs) {
        return Expr(Choice{boxed(std::move(lhs)), boxed(std::move(rhs))});
    }
    static Expr optional(Expr inner) { return Expr(Optional{boxed(std::move(inner))}); }
    static Expr repeat(Expr inner) { return Expr(Repeat{boxed(std::move(inner))}); }
    static Expr repeat_once(Expr inner) { return Expr(RepeatOnce{boxed(std::move(inner))}); }
    static Expr repeat_exact(Expr inner, std::uint32_t count) {
        return Expr(RepeatExact{boxed(std::move(inner)), count});
    }
    static Expr repeat_min(Expr inner, std::uint32_t count) {
        return Expr(RepeatMin{boxed(std::move(inner)), count});
    }
    static Expr repeat_max(Expr inner, std::uint32_t count) {
        return Expr(RepeatMax{boxed(std::move(inner)), count});
    }
    static Expr repeat_min_max(Expr inner, std::uint32_t min, std::uint32_t max) {
        return Expr(RepeatMinMax{boxed(std::move(inner)), min, max});
    }
    static Expr skip_until(std::vector<std::string> strings) {
        return Expr(SkipUntil{std::move(strings)});
    }
    static Expr push(Expr inner) { return Expr(Push{boxed(std::move(inner))}); }

    const Kind& kind() const noexcept { return kind_; }
    Kind& kind() noexcept { return kind_; }

    template <class K>
    K* get_if() noexcept {
        return std::get_if<K>(&kind_);
    }
    template <class K>
    const K* get_if() const noexcept {
        return std::get_if<K>(&kind_);
    }

    // A deep copy: every string, list and child is copied.
    Expr clone() const;

    // Structural equality: the same kinds with equal payloads, recursively.
    friend bool operator==(const Expr& a, const Expr& b);

    // Calls `f` (an Expr -> Expr callable kept for the whole walk) on a node, then walks into the
    // children of what `f` gave back; `f` never sees a node that it gave back.
    template <class F>
        requires std::is_invocable_r_v<Expr, F&, Expr>
    Expr map_top_down(F&& f) && {
        return tree::map_top_down(std::move(*this), f);
    }

    // Rewrites the children first (lhs before rhs), then calls `f` on the rebuilt node.
    template <class F>
        requires std::is_invocable_r_v<Expr, F&, Expr>
    Expr map_bottom_up(F&& f) && {
        return tree::map_bottom_up<void>(std::move(*this), f);
    }

    // The compact text form, e.g. `Sequence(Literal("a"), Repeat(Identifier("b")))`.
    std::string to_string() const;
    friend std::ostream& operator<<(std::ostream& out, const Expr& expr);

private:
    static std::unique_ptr<Expr> boxed(Expr&& expr) { return tree::box<Expr>(std::move(expr)); }

    Kind kind_;
};

// One grammar rule as the optimizer receives it.
struct Rule {
    std::string name;
    RuleType rule_type;
    Expr expr;
};

}  // namespace torv_meta::ast
