/*
 * Rewrites lists so that the last item is not matched twice, once in a round that then fails and
 * again after the repetition.
 */
#include "lister.hpp"

#include <utility>

namespace torv_meta::optimizer::lister {

using ast::Expr;

ast::Rule list(ast::Rule rule) {
    // (a ~ b)* ~ a  ->  a ~ (b ~ a)*
    const auto list_rewrite = [](Expr expr) {
        auto* sequence = expr.get_if<Expr::Sequence>();
        if (sequence == nullptr) return expr;
        auto* repeat = sequence->lhs->get_if<Expr::Repeat>();
        if (repeat == nullptr) return expr;
        auto* body = repeat->inner->get_if<Expr::Sequence>();
        // The whole right side must equal the item: in `(a ~ b)* ~ a ~ c` it is `a ~ c`, so
        // nothing changes.
        if (body == nullptr || !(*body->lhs == *sequence->rhs)) return expr;
        return Expr::sequence(
            std::move(*body->lhs),
            Expr::repeat(Expr::sequence(std::move(*body->rhs), std::move(*sequence->rhs))));
    };
    rule.expr = std::move(rule.expr).map_bottom_up(list_rewrite);
    return rule;
}

}  // namespace torv_meta::optimizer::lister
