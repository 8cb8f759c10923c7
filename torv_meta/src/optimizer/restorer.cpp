#include "restorer.hpp"

#include <string_view>
#include <unordered_map>
#include <vector>

namespace torv_meta::optimizer::restorer {

bool changes_stack_itself(const OptimizedExpr& node) {
    if (node.is<OptimizedExpr::Push>()) return true;
    const auto* reference = node.get_if<OptimizedExpr::Identifier>();
    return reference != nullptr && (reference->name == "DROP" || reference->name == "POP");
}

// The restore pass as first written asks of every child, with a fresh cache, whether a push,
// DROP or POP can be reached from it through references: a reference met again while its own
// answer is open is cut, but the rule it names is still being expanded and finds whatever that
// reference would have found, and the first find ends the question. So the answer for every
// rule can be worked out once, as reachability over the references, instead of walking the
// referenced rules for every question.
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

}  // namespace torv_meta::optimizer::restorer
