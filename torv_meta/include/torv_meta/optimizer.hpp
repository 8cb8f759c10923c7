#pragma once

#include <concepts>
#include <cstddef>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <torv/next_iterator.hpp>
#include <torv_meta/ast.hpp>
#include <torv_meta/tree.hpp>

namespace torv_meta::optimizer {

class OptimizedExprTopDownIterator;

// An expression as the code generator receives it: no one-or-more or counted repetitions, and
// RestoreOnErr around the parts whose failure must roll the match stack back.
class OptimizedExpr {
public:
    using Literal = tree::Literal;
    using InsensitiveLiteral = tree::InsensitiveLiteral;
    using Range = tree::Range;
    using Identifier = tree::Identifier;
    using PeekSlice = tree::PeekSlice;
    using PositivePredicate = tree::PositivePredicate<OptimizedExpr>;
    using NegativePredicate = tree::NegativePredicate<OptimizedExpr>;
    using Sequence = tree::Sequence<OptimizedExpr>;
    using Choice = tree::Choice<OptimizedExpr>;
    using Optional = tree::Optional<OptimizedExpr>;
    using Repeat = tree::Repeat<OptimizedExpr>;
    using SkipUntil = tree::SkipUntil;
    using Push = tree::Push<OptimizedExpr>;
    using RestoreOnErr = tree::RestoreOnErr<OptimizedExpr>;

    // The kinds in their fixed order: the index of a kind is its number.
    using Kind = std::variant<Literal, InsensitiveLiteral, Range, Identifier, PeekSlice,
                              PositivePredicate, NegativePredicate, Sequence, Choice, Optional,
                              Repeat, SkipUntil, Push, RestoreOnErr>;

    template <class K>
        requires std::constructible_from<Kind, K&&>
    explicit OptimizedExpr(K kind) : kind_(std::move(kind)) {}

    OptimizedExpr(OptimizedExpr&&) noexcept = default;
    OptimizedExpr& operator=(OptimizedExpr&&) noexcept = default;
    OptimizedExpr(const OptimizedExpr&) = delete;
    OptimizedExpr& operator=(const OptimizedExpr&) = delete;
    ~OptimizedExpr() = default;

    const Kind& kind() const noexcept { return kind_; }
    Kind& kind() noexcept { return kind_; }

    template <class K>
    bool is() const noexcept {
        return std::holds_alternative<K>(kind_);
    }
    template <class K>
    K* get_if() noexcept {
        return std::get_if<K>(&kind_);
    }
    template <class K>
    const K* get_if() const noexcept {
        return std::get_if<K>(&kind_);
    }

    // A deep copy: every string, list and child is copied, left child before right.
    OptimizedExpr clone() const;

    // Rewrites the children first (lhs before rhs), then calls `f` on the rebuilt node. The walk
    // does not go into a RestoreOnErr: it reaches `f` as it is.
    template <class F>
        requires std::is_invocable_r_v<OptimizedExpr, F&, OptimizedExpr>
    OptimizedExpr map_bottom_up(F&& f) && {
        return tree::map_bottom_up<RestoreOnErr>(std::move(*this), f);
    }

    // The nodes in pre-order; the tree must outlive the walk.
    OptimizedExprTopDownIterator iter_top_down() const;

    // The compact text form, e.g. `Choice(RestoreOnErr(Push(Literal("x"))), Literal("y"))`.
    std::string to_string() const;
    friend std::ostream& operator<<(std::ostream& out, const OptimizedExpr& expr);

private:
    Kind kind_;
};

// A pre-order walk over a borrowed tree: a node before its children, the whole left subtree
// before the right one. It does not go into a RestoreOnErr.
class OptimizedExprTopDownIterator {
public:
    explicit OptimizedExprTopDownIterator(const OptimizedExpr& expr) { iterate_expr(expr); }

    std::optional<const OptimizedExpr*> next();

    torv::NextIterator<OptimizedExprTopDownIterator> begin() {
        return torv::NextIterator<OptimizedExprTopDownIterator>(this);
    }
    std::default_sentinel_t end() const noexcept { return {}; }

private:
    void iterate_expr(const OptimizedExpr& expr);

    const OptimizedExpr* current_ = nullptr;
    const OptimizedExpr* next_node_ = nullptr;
    std::vector<const OptimizedExpr*> right_branches_;  // still to visit, the most recent last
};

inline OptimizedExprTopDownIterator OptimizedExpr::iter_top_down() const {
    return OptimizedExprTopDownIterator(*this);
}

// One grammar rule as the code generator receives it.
struct OptimizedRule {
    std::string name;
    ast::RuleType rule_type;
    OptimizedExpr expr;
};

// Rule bodies by rule name; the later of two rules with one name wins.
using RuleMap = std::unordered_map<std::string, ast::Expr>;
using OptimizedRuleMap = std::unordered_map<std::string, OptimizedExpr>;

RuleMap to_hash_map(const std::vector<ast::Rule>& rules);
OptimizedRuleMap to_optimized_hash_map(const std::vector<OptimizedRule>& rules);

// Converts a rule whose repetitions are all unrolled; a one-or-more or counted repetition left
// in it is an internal error.
OptimizedRule rule_to_optimized_rule(ast::Rule rule);

// Runs the rewrite passes on every rule, converts the rules and wraps the parts whose failure
// must restore the match stack; the result keeps the order of `rules`.
std::vector<OptimizedRule> optimize(std::vector<ast::Rule> rules);

}  // namespace torv_meta::optimizer
