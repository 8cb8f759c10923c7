/*
 * Sends each rule of a grammar through a fixed chain of rewriting passes, converts its tree to the
 * optimized kind, and then wraps the parts that must restore the match stack on failure. The
 * rewriting goes rule by rule, while the wrapping waits until the whole grammar is converted.
 */
#include <torv_meta/optimizer.hpp>

#include <type_traits>

#include <torv/panic.hpp>

#include "optimizer/concatenator.hpp"
#include "optimizer/factorizer.hpp"
#include "optimizer/lister.hpp"
#include "optimizer/restorer.hpp"
#include "optimizer/rotater.hpp"
#include "optimizer/skipper.hpp"
#include "optimizer/unroller.hpp"

namespace torv_meta::optimizer {

std::optional<const OptimizedExpr*> OptimizedExprTopDownIterator::next() {
    // The node to return was set beforehand; the call then moves on, down the left side first,
    // else to the latest right side put aside. For `a ~ (b | c)` the order is the sequence, a, the
    // choice, b, c.
    const OptimizedExpr* taken = std::exchange(current_, nullptr);
    if (next_node_ != nullptr) {
        iterate_expr(*std::exchange(next_node_, nullptr));
    } else if (!right_branches_.empty()) {
        const OptimizedExpr* branch = right_branches_.back();
        right_branches_.pop_back();
        iterate_expr(*branch);
    }
    if (taken == nullptr) return std::nullopt;
    return taken;
}

void OptimizedExprTopDownIterator::iterate_expr(const OptimizedExpr& expr) {
    current_ = &expr;
    next_node_ = nullptr;
    std::visit(
        [this](const auto& kind) {
            using Kind = std::remove_cvref_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, OptimizedExpr::RestoreOnErr>) {
                // The walk stays outside the parts that already restore the stack.
            } else if constexpr (requires { kind.lhs; }) {
                right_branches_.push_back(kind.rhs.get());
                next_node_ = kind.lhs.get();
            } else if constexpr (requires { kind.inner; }) {
                next_node_ = kind.inner.get();
            }
        },
        expr.kind());
}

RuleMap to_hash_map(const std::vector<ast::Rule>& rules) {
    RuleMap map;
    for (const ast::Rule& rule : rules) map.insert_or_assign(rule.name, rule.expr.clone());
    return map;
}

OptimizedRuleMap to_optimized_hash_map(const std::vector<OptimizedRule>& rules) {
    OptimizedRuleMap map;
    for (const OptimizedRule& rule : rules) map.insert_or_assign(rule.name, rule.expr.clone());
    return map;
}

namespace {

OptimizedExpr to_optimized(ast::Expr expr) {
    return tree::rebuild<OptimizedExpr>(expr, [](ast::Expr&, auto kind) -> OptimizedExpr {
        // A kind that the optimized tree cannot hold must have been rewritten by an earlier pass,
        // or the conversion ends in unreachable.
        if constexpr (std::is_constructible_v<OptimizedExpr::Kind, decltype(kind)>) {
            return OptimizedExpr(std::move(kind));
        } else {
            torv::unreachable("No valid transformation to OptimizedRule");
        }
    });
}

}  // namespace

OptimizedRule rule_to_optimized_rule(ast::Rule rule) {
    return OptimizedRule{std::move(rule.name), rule.rule_type, to_optimized(std::move(rule.expr))};
}

std::vector<OptimizedRule> optimize(std::vector<ast::Rule> rules) {
    // Cloned before the loop moves the rules away, so that a skip can still read the strings of a
    // rule already rewritten.
    const RuleMap bodies_of_strings = skipper::bodies_of_strings(rules);
    skipper::SkipStrings skip_strings(bodies_of_strings);
    std::vector<OptimizedRule> optimized;
    optimized.reserve(rules.size());
    for (ast::Rule& rule : rules) {
        // Rotation comes first because skip reads a choice along its right sides and would take a
        // left-nested one for a single item that is no literal.
        ast::Rule rewritten = skipper::skip(rotater::rotate(std::move(rule)), skip_strings);
        rewritten = lister::list(
            factorizer::factor(concatenator::concatenate(unroller::unroll(std::move(rewritten)))));
        optimized.push_back(rule_to_optimized_rule(std::move(rewritten)));
    }
    // Needs all rules converted, since one may reach a POP through a later one, and none wrapped
    // yet, since the top-down walk does not enter a RestoreOnErr.
    const restorer::StackChangingRules changing =
        restorer::stack_changing_rules(optimized);
    for (OptimizedRule& rule : optimized) rule = restorer::restore_on_err(std::move(rule), changing);
    return optimized;
}

}  // namespace torv_meta::optimizer
