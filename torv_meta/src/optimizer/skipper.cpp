#include "skipper.hpp"

#include <string>
#include <utility>
#include <vector>

namespace torv_meta::optimizer::skipper {

using ast::Expr;

namespace {

// Appends to `strings` the literals of `expr`, in written order, when `expr` is a literal, a
// reference to a rule of `rules` of this form, or a right-nested choice of those; else false.
bool populate_choices(const Expr& expr, const RuleMap& rules, std::vector<std::string>& strings) {
    const auto populate_reference = [&](const Expr::Identifier& reference) {
        const auto body = rules.find(reference.name);
        return body != rules.end() && populate_choices(body->second, rules, strings);
    };
    const Expr* rest = &expr;
    while (const auto* choice = rest->get_if<Expr::Choice>()) {
        if (const auto* literal = choice->lhs->get_if<Expr::Literal>()) {
            strings.push_back(literal->text);
        } else if (const auto* reference = choice->lhs->get_if<Expr::Identifier>()) {
            if (!populate_reference(*reference)) return false;
        } else {
            return false;
        }
        rest = choice->rhs.get();
    }
    if (const auto* literal = rest->get_if<Expr::Literal>()) {
        strings.push_back(literal->text);
        return true;
    }
    if (const auto* reference = rest->get_if<Expr::Identifier>())
        return populate_reference(*reference);
    return false;
}

}  // namespace

ast::Rule skip(ast::Rule rule, const RuleMap& rules) {
    if (rule.rule_type != ast::RuleType::Atomic) return rule;
    // (!x ~ ANY)* with x a choice of literals becomes SkipUntil(the literals).
    const auto skip_rewrite = [&rules](Expr expr) {
        const auto* repeat = expr.get_if<Expr::Repeat>();
        if (repeat == nullptr) return expr;
        const auto* sequence = repeat->inner->get_if<Expr::Sequence>();
        if (sequence == nullptr) return expr;
        const auto* predicate = sequence->lhs->get_if<Expr::NegativePredicate>();
        const auto* any = sequence->rhs->get_if<Expr::Identifier>();
        if (predicate == nullptr || any == nullptr || any->name != "ANY") return expr;
        std::vector<std::string> strings;
        if (!populate_choices(*predicate->inner, rules, strings)) return expr;
        return Expr::skip_until(std::move(strings));
    };
    rule.expr = std::move(rule.expr).map_top_down(skip_rewrite);
    return rule;
}

}  // namespace torv_meta::optimizer::skipper
