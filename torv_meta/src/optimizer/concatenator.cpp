#include "concatenator.hpp"

#include <optional>
#include <utility>

namespace torv_meta::optimizer::concatenator {

using ast::Expr;

namespace {

// Text(a) ~ Text(b) becomes Text(ab), for Text one of the two literal kinds.
template <class Text>
std::optional<Expr> join(Expr::Sequence& sequence) {
    auto* left = sequence.lhs->get_if<Text>();
    const auto* right = sequence.rhs->get_if<Text>();
    if (left == nullptr || right == nullptr) return std::nullopt;
    return Expr(Text{std::move(left->text) + right->text});
}

}  // namespace

ast::Rule concatenate(ast::Rule rule) {
    if (rule.rule_type != ast::RuleType::Atomic) return rule;
    const auto concatenate_rewrite = [](Expr expr) {
        auto* sequence = expr.get_if<Expr::Sequence>();
        if (sequence == nullptr) return expr;
        if (auto joined = join<Expr::Literal>(*sequence)) return std::move(*joined);
        if (auto joined = join<Expr::InsensitiveLiteral>(*sequence)) return std::move(*joined);
        return expr;
    };
    rule.expr = std::move(rule.expr).map_bottom_up(concatenate_rewrite);
    return rule;
}

}  // namespace torv_meta::optimizer::concatenator
