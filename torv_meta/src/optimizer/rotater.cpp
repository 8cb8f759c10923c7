#include "rotater.hpp"

#include <memory>
#include <utility>

namespace torv_meta::optimizer::rotater {

using ast::Expr;

namespace {

// Binary(Binary(x, y), z) becomes Binary(x, Binary(y, z)), the inner node turned into the new
// right side; whether `expr` had that shape.
template <class Binary>
bool rotate_right(Expr& expr) {
    auto* outer = expr.get_if<Binary>();
    if (outer == nullptr) return false;
    auto* inner = outer->lhs->template get_if<Binary>();
    if (inner == nullptr) return false;
    std::unique_ptr<Expr> rest = std::move(outer->lhs);
    outer->lhs = std::move(inner->lhs);
    inner->lhs = std::move(inner->rhs);
    inner->rhs = std::move(outer->rhs);
    outer->rhs = std::move(rest);
    return true;
}

}  // namespace

ast::Rule rotate(ast::Rule rule) {
    const auto rotate_internal = [](Expr expr) {
        while (rotate_right<Expr::Sequence>(expr) || rotate_right<Expr::Choice>(expr)) {
        }
        return expr;
    };
    rule.expr = std::move(rule.expr).map_top_down(rotate_internal);
    return rule;
}

}  // namespace torv_meta::optimizer::rotater
