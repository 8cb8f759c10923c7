#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <torv_meta/tree.hpp>

namespace torv_meta::ast {

// How a rule makes tokens and whether its body skips implicitly; the values are fixed.
enum class RuleType : std::uint8_t { Normal, Silent, Atomic, CompoundAtomic, NonAtomic };

// A grammar expression: what the rule reader's trees become without their spans, and what the
// rewrite passes take and give back.
class Expr
    : public tree::NodeBase<
          Expr, tree::Literal, tree::InsensitiveLiteral, tree::Range, tree::Identifier,
          tree::PeekSlice, tree::PositivePredicate<Expr>, tree::NegativePredicate<Expr>,
          tree::Sequence<Expr>, tree::Choice<Expr>, tree::Optional<Expr>, tree::Repeat<Expr>,
          tree::RepeatOnce<Expr>, tree::RepeatExact<Expr>, tree::RepeatMin<Expr>,
          tree::RepeatMax<Expr>, tree::RepeatMinMax<Expr>, tree::SkipUntil, tree::Push<Expr>> {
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

    using NodeBase::NodeBase;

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

private:
    static std::unique_ptr<Expr> boxed(Expr&& expr) { return tree::box<Expr>(std::move(expr)); }
};

// One grammar rule as the optimizer receives it.
struct Rule {
    std::string name;
    RuleType rule_type;
    Expr expr;
};

}  // namespace torv_meta::ast
