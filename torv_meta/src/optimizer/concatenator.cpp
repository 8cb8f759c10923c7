#include "concatenator.hpp"

#include <algorithm>
#include <optional>
#include <utility>

namespace torv_meta::optimizer::concatenator {

using ast::Expr;

namespace {

// Reverses the text of a literal of either kind.
void reverse_text(Expr& expr) {
    if (auto* literal = expr.get_if<Expr::Literal>()) std::reverse(literal->text.begin(), literal->text.end());
    if (auto* literal = expr.get_if<Expr::InsensitiveLiteral>())
        std::reverse(literal->text.begin(), literal->text.end());
}

// Text(a) ~ Text(b) becomes Text(ab), for Text one of the two literal kinds, with both texts
// reversed: the reverse of ab is the reverse of b followed by the reverse of a.
template <class Text>
std::optional<Expr> join_reversed(Expr::Sequence& sequence) {
    const auto* left = sequence.lhs->get_if<Text>();
    auto* right = sequence.rhs->get_if<Text>();
    if (left == nullptr || right == nullptr) return std::nullopt;
    right->text += left->text;
    return Expr(Text{std::move(right->text)});
}

}  // namespace

ast::Rule concatenate(ast::Rule rule) {
    if (rule.rule_type != ast::RuleType::Atomic) return rule;
    // A run of literals at the end of a chain is joined from its last item on, each item put
    // before the run so far. Joined as written, every item would copy the whole run; with the
    // texts reversed for the walk, each item is appended to it instead.
    const auto concatenate_rewrite = [](Expr expr) {
        reverse_text(expr);
        auto* sequence = expr.get_if<Expr::Sequence>();
        if (sequence == nullptr) return expr;
        if (auto joined = join_reversed<Expr::Literal>(*sequence)) return std::move(*joined);
        if (auto joined = join_reversed<Expr::InsensitiveLiteral>(*sequence)) return std::move(*joined);
        return expr;
    };
    const auto restore_text = [](Expr expr) {
        reverse_text(expr);
        return expr;
    };
    rule.expr = std::move(rule.expr).map_bottom_up(concatenate_rewrite).map_bottom_up(restore_text);
    return rule;
}

}  // namespace torv_meta::optimizer::concatenator
