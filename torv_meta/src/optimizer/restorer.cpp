#include <torv_meta/optimizer/restorer.hpp>

#include <memory>
#include <string_view>
#include <vector>
#include <utility>

namespace torv_meta::optimizer::restorer {

namespace {

// Whether the body of the rule `name` changes the stack, with references met again while the
// answer is open counting as not changing it.
bool rule_modifies_state(const std::string& name, const OptimizedRuleMap& rules,
                         RestoreCache& cache) {
    const auto [entry, first_visit] = cache.try_emplace(name, Mark::InProgress);
    Mark& mark = entry->second;  // stays valid when the cache grows
    if (!first_visit) {
        if (mark == Mark::InProgress) mark = Mark::KnownFalse;
        return mark == Mark::KnownTrue;
    }
    const auto body = rules.find(name);
    const bool modifies = body != rules.end() && child_modifies_state(body->second, rules, cache);
    mark = modifies ? Mark::KnownTrue : Mark::KnownFalse;
    return modifies;
}

}  // namespace

bool child_modifies_state(const OptimizedExpr& expr, const OptimizedRuleMap& rules,
                          RestoreCache& cache) {
    for (const OptimizedExpr* node : expr.iter_top_down()) {
        if (node->is<OptimizedExpr::Push>()) return true;
        const auto* reference = node->get_if<OptimizedExpr::Identifier>();
        if (reference == nullptr) continue;
        if (reference->name == "DROP" || reference->name == "POP") return true;
        if (rule_modifies_state(reference->name, rules, cache)) return true;
    }
    return false;
}

namespace {

// Wraps the children of a choice, an optional or a repetition for which `modifies` holds.
template <class Modifies>
OptimizedExpr wrap_children(OptimizedExpr expr, const Modifies& modifies) {
    const auto wrap_if_modifies = [&modifies](std::unique_ptr<OptimizedExpr>& child) {
        if (modifies(*child)) {
            child = tree::box<OptimizedExpr>(OptimizedExpr::RestoreOnErr{std::move(child)});
        }
    };
    if (auto* choice = expr.get_if<OptimizedExpr::Choice>()) {
        wrap_if_modifies(choice->lhs);
        wrap_if_modifies(choice->rhs);
    } else if (auto* optional = expr.get_if<OptimizedExpr::Optional>()) {
        wrap_if_modifies(optional->inner);
    } else if (auto* repeat = expr.get_if<OptimizedExpr::Repeat>()) {
        wrap_if_modifies(repeat->inner);
    }
    return expr;
}

bool changes_stack_itself(const OptimizedExpr& node) {
    if (node.is<OptimizedExpr::Push>()) return true;
    const auto* reference = node.get_if<OptimizedExpr::Identifier>();
    return reference != nullptr && (reference->name == "DROP" || reference->name == "POP");
}

}  // namespace

OptimizedExpr wrap_branching_exprs(OptimizedExpr expr, const OptimizedRuleMap& rules) {
    return wrap_children(std::move(expr), [&rules](const OptimizedExpr& child) {
        RestoreCache cache;
        return child_modifies_state(child, rules, cache);
    });
}

// With a fresh cache, child_modifies_state answers whether a push, DROP or POP can be reached
// from the expression through references: a reference met again while open is cut, but the
// rule it names is still being expanded and finds whatever that reference would have found, and
// the first find ends the question. So the answer for every rule can be worked out once, as
// reachability over the references, instead of walking the referenced rules for every question.
StackChangingRules stack_changing_rules(const OptimizedRuleMap& rules) {
    std::unordered_map<std::string_view, std::vector<std::string_view>> referrers;
    std::vector<std::string_view> pending;
    StackChangingRules changing;
    for (const auto& [name, body] : rules) {
        bool direct = false;
        for (const OptimizedExpr* node : body.iter_top_down()) {
            direct = direct || changes_stack_itself(*node);
            if (const auto* reference = node->get_if<OptimizedExpr::Identifier>())
                referrers[reference->name].push_back(name);
        }
        if (direct && changing.insert(name).second) pending.push_back(name);
    }
    while (!pending.empty()) {
        const std::string_view name = pending.back();
        pending.pop_back();
        const auto found = referrers.find(name);
        if (found == referrers.end()) continue;
        for (const std::string_view referrer : found->second) {
            if (changing.insert(std::string(referrer)).second) pending.push_back(referrer);
        }
    }
    return changing;
}

OptimizedRule restore_on_err(OptimizedRule rule, const StackChangingRules& changing) {
    const auto modifies = [&changing](const OptimizedExpr& child) {
        for (const OptimizedExpr* node : child.iter_top_down()) {
            if (changes_stack_itself(*node)) return true;
            const auto* reference = node->get_if<OptimizedExpr::Identifier>();
            if (reference != nullptr && changing.contains(reference->name)) return true;
        }
        return false;
    };
    rule.expr = std::move(rule.expr).map_bottom_up(
        [&modifies](OptimizedExpr expr) { return wrap_children(std::move(expr), modifies); });
    return rule;
}

OptimizedRule restore_on_err(OptimizedRule rule, const OptimizedRuleMap& rules) {
    return restore_on_err(std::move(rule), stack_changing_rules(rules));
}

}  // namespace torv_meta::optimizer::restorer
