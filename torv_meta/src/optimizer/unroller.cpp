/*
 * Rewrites one-or-more and counted repetitions as sequences of cloned operands, leaving other
 * nodes as they are. For each node, unroll_node decides what every item is, and chain nests the
 * items.
 */
#include "unroller.hpp"

#include <utility>

#include <torv/panic.hpp>

namespace torv_meta::optimizer::unroller {

using ast::Expr;

namespace {

// The chain item(1) ~ (item(2) ~ (... ~ item(count))), nested to the right.
template <class Item>
Expr chain(std::uint32_t count, const Item& item) {
    // No expression here stands for an empty sequence, so the count must be at least 1.
    if (count == 0) torv::unreachable("unrolled a repetition into no items");
    Expr result = item(count);
    // Building from the last item backwards lets each step take the finished tail as its right
    // operand.
    for (std::uint32_t i = count - 1; i > 0; --i)
        result = Expr::sequence(item(i), std::move(result));
    return result;
}

Expr unroll_node(Expr expr) {
    if (const auto* once = expr.get_if<Expr::RepeatOnce>()) {
        const Expr& e = *once->inner;
        return Expr::sequence(e.clone(), Expr::repeat(e.clone()));
    }
    if (const auto* exact = expr.get_if<Expr::RepeatExact>()) {
        const Expr& e = *exact->inner;
        return chain(exact->count, [&](std::uint32_t) { return e.clone(); });
    }
    if (const auto* min = expr.get_if<Expr::RepeatMin>()) {
        const Expr& e = *min->inner;
        const std::uint32_t count = min->count;
        // With min 2 the three items are e, e and e*, giving e ~ (e ~ e*).
        return chain(count + 1, [&](std::uint32_t i) {
            return i <= count ? e.clone() : Expr::repeat(e.clone());
        });
    }
    if (const auto* max = expr.get_if<Expr::RepeatMax>()) {
        const Expr& e = *max->inner;
        return chain(max->count, [&](std::uint32_t) { return Expr::optional(e.clone()); });
    }
    if (const auto* min_max = expr.get_if<Expr::RepeatMinMax>()) {
        const Expr& e = *min_max->inner;
        const std::uint32_t min_count = min_max->min;
        // For {1,3}, item 1 is required and items 2 and 3 are optional: e ~ (e? ~ e?).
        return chain(min_max->max, [&](std::uint32_t i) {
            return i <= min_count ? e.clone() : Expr::optional(e.clone());
        });
    }
    return expr;
}

}  // namespace

ast::Rule unroll(ast::Rule rule) {
    rule.expr = std::move(rule.expr).map_bottom_up(unroll_node);
    return rule;
}

}  // namespace torv_meta::optimizer::unroller
