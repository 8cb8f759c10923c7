#include "factorizer.hpp"

#include <utility>

namespace torv_meta::optimizer::factorizer {

using ast::Expr;

ast::Rule factor(ast::Rule rule) {
    // Without implicit skipping, `a ~ b | a` matches as `a ~ b?` does.
    const bool atomic =
        rule.rule_type == ast::RuleType::Atomic || rule.rule_type == ast::RuleType::CompoundAtomic;
    const auto factor_rewrite = [atomic](Expr expr) {
        auto* choice = expr.get_if<Expr::Choice>();
        if (choice == nullptr) return expr;
        auto* left = choice->lhs->get_if<Expr::Sequence>();
        auto* right = choice->rhs->get_if<Expr::Sequence>();
        if (left != nullptr && right != nullptr) {
            // a ~ x | a ~ y  ->  a ~ (x | y)
            if (*left->lhs == *right->lhs) {
                return Expr::sequence(std::move(*left->lhs),
                                      Expr::choice(std::move(*left->rhs), std::move(*right->rhs)));
            }
        } else if (left != nullptr) {
            // a ~ b | a  ->  a ~ b?
            if (atomic && *left->lhs == *choice->rhs) {
                return Expr::sequence(std::move(*left->lhs), Expr::optional(std::move(*left->rhs)));
            }
        } else if (right != nullptr) {
            // a | a ~ b  ->  a
            if (*choice->lhs == *right->lhs) return std::move(*choice->lhs);
        }
        return expr;
    };
    rule.expr = std::move(rule.expr).map_top_down(factor_rewrite);
    return rule;
}

}  // namespace torv_meta::optimizer::factorizer
