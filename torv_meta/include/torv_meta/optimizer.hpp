#pragma once

#include <iterator>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <torv/next_iterator.hpp>
#include <torv_meta/ast.hpp>
#include <torv_meta/tree.hpp>

namespace torv_meta::optimizer {

class OptimizedExprTopDownIterator;

// An expression as the code generator receives it: no one-or-more or counted repetitions, and
// RestoreOnErr around the parts whose failure must roll the match stack back.
class OptimizedExpr
    : public tree::NodeBase<OptimizedExpr, tree::Literal, tree::InsensitiveLiteral, tree::Range,
                            tree::Identifier, tree::PeekSlice,
                            tree::PositivePredicate<OptimizedExpr>,
                            tree::NegativePredicate<OptimizedExpr>, tree::Sequence<OptimizedExpr>,
                            tree::Choice<OptimizedExpr>, tree::Optional<OptimizedExpr>,
                            tree::Repeat<OptimizedExpr>, tree::SkipUntil, tree::Push<OptimizedExpr>,
                            tree::RestoreOnErr<OptimizedExpr>> {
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

    using NodeBase::NodeBase;

    // Rewrites the children first (lhs before rhs), then calls `f` on the rebuilt node. The walk
    // does not go into a RestoreOnErr: it reaches `f` as it is.
    template <class F>
        requires std::is_invocable_r_v<OptimizedExpr, F&, OptimizedExpr>
    OptimizedExpr map_bottom_up(F&& f) && {
        return tree::map_bottom_up<RestoreOnErr>(std::move(*this), f);
    }

    // The nodes in pre-order; the tree must outlive the walk.
    OptimizedExprTopDownIterator iter_top_down() const;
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
