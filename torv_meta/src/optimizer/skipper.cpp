#include "skipper.hpp"

#include <string>
#include <utility>

namespace torv_meta::optimizer::skipper {

using ast::Expr;

namespace {

// Calls `item` on the items of `expr` taken as a right-nested choice, in written order, while
// it returns true; whether it did for all of them.
template <class Item>
bool each_alternative(const Expr& expr, Item&& item) {
    const Expr* rest = &expr;
    while (const auto* choice = rest->get_if<Expr::Choice>()) {
        if (!item(*choice->lhs)) return false;
        rest = choice->rhs.get();
    }
    return item(*rest);
}

const Expr::Identifier* as_reference(const Expr& item) { return item.get_if<Expr::Identifier>(); }

}  // namespace

RuleMap bodies_of_strings(const std::vector<ast::Rule>& rules) {
    RuleMap map;
    for (const ast::Rule& rule : rules) {
        const bool of_strings = each_alternative(rule.expr, [](const Expr& item) {
            return item.is<Expr::Literal>() || item.is<Expr::Identifier>();
        });
        if (of_strings) {
            map.insert_or_assign(rule.name, rule.expr.clone());
        } else {
            map.erase(rule.name);
        }
    }
    return map;
}

std::optional<std::vector<std::string_view>> SkipStrings::of(const Expr& expr) {
    each_alternative(expr, [&](const Expr& item) {
        if (const auto* reference = as_reference(item)) work_out(reference->name);
        return true;
    });
    return collect(expr);
}

std::optional<SkipStrings::Strings> SkipStrings::collect(const Expr& expr) const {
    Strings strings;
    const bool found = each_alternative(expr, [&](const Expr& item) {
        if (const auto* literal = item.get_if<Expr::Literal>()) {
            strings.push_back(literal->text);
        } else if (const auto* reference = as_reference(item)) {
            const auto known = by_rule_.find(reference->name);
            if (known == by_rule_.end() || !known->second.done || !known->second.strings) return false;
            strings.insert(strings.end(), known->second.strings->begin(), known->second.strings->end());
        } else {
            return false;
        }
        return strings.size() <= MAX_SKIP_STRINGS;
    });
    if (!found) return std::nullopt;
    return strings;
}

void SkipStrings::work_out(std::string_view name) {
    // The rules that the strings of a rule need are worked out before it, with a stack of its
    // own: chains of rules that refer to the next one can be as long as the grammar.
    std::vector<std::string_view> pending{name};
    while (!pending.empty()) {
        const auto body = rules_.find(std::string(pending.back()));
        if (body == rules_.end()) {
            pending.pop_back();
            continue;
        }
        const auto [entry, first_visit] = by_rule_.try_emplace(body->first);
        Known& known = entry->second;
        if (!first_visit && known.done) {
            pending.pop_back();
            continue;
        }
        // A referred rule not yet met goes first; one being worked out is met again through a
        // cycle and gives no strings.
        std::string_view needed;
        each_alternative(body->second, [&](const Expr& item) {
            const auto* reference = as_reference(item);
            if (reference == nullptr || by_rule_.contains(reference->name)) return true;
            const auto referred = rules_.find(reference->name);
            if (referred == rules_.end()) return true;
            needed = referred->first;
            return false;
        });
        if (!needed.empty()) {
            pending.push_back(needed);
            continue;
        }
        pending.pop_back();
        known.strings = collect(body->second);
        known.done = true;
    }
}

ast::Rule skip(ast::Rule rule, SkipStrings& strings) {
    if (rule.rule_type != ast::RuleType::Atomic) return rule;
    // (!x ~ ANY)* with x a choice of literals becomes SkipUntil(the literals).
    const auto skip_rewrite = [&strings](Expr expr) {
        const auto* repeat = expr.get_if<Expr::Repeat>();
        if (repeat == nullptr) return expr;
        const auto* sequence = repeat->inner->get_if<Expr::Sequence>();
        if (sequence == nullptr) return expr;
        const auto* predicate = sequence->lhs->get_if<Expr::NegativePredicate>();
        const auto* any = sequence->rhs->get_if<Expr::Identifier>();
        if (predicate == nullptr || any == nullptr || any->name != "ANY") return expr;
        const std::optional<std::vector<std::string_view>> found = strings.of(*predicate->inner);
        if (!found) return expr;
        return Expr::skip_until(std::vector<std::string>(found->begin(), found->end()));
    };
    rule.expr = std::move(rule.expr).map_top_down(skip_rewrite);
    return rule;
}

ast::Rule skip(ast::Rule rule, const RuleMap& rules) {
    SkipStrings strings(rules);
    return skip(std::move(rule), strings);
}

}  // namespace torv_meta::optimizer::skipper
