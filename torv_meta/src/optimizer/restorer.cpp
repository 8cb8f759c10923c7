#include "restorer.hpp"

#include <algorithm>
#include <string_view>
#include <type_traits>
#include <variant>
#include <unordered_map>
#include <vector>

#include <torv_meta/walk_stack.hpp>

namespace torv_meta::optimizer::restorer {

bool changes_stack_itself(const OptimizedExpr& node) {
    if (node.is<OptimizedExpr::Push>()) return true;
    const auto* reference = node.get_if<OptimizedExpr::Identifier>();
    return reference != nullptr &&
           (reference->name == "DROP" || reference->name == "POP" || reference->name == "POP_ALL");
}

// The restore pass as first written asks of every child, with a fresh cache, whether a push,
// DROP, POP or POP_ALL can be reached from it through references: a reference met again while its own
// answer is open is cut, but the rule it names is still being expanded and finds whatever that
// reference would have found, and the first find ends the question. So the answer for every
// rule can be worked out once, as reachability over the references, instead of walking the
// referenced rules for every question.
StackChangingRules stack_changing_rules(const std::vector<OptimizedRule>& rules) {
    // Of two rules with one name, the later one's body counts.
    std::unordered_map<std::string_view, const OptimizedExpr*> bodies;
    bodies.reserve(rules.size());
    for (const OptimizedRule& rule : rules) bodies.insert_or_assign(rule.name, &rule.expr);
    struct Reference {
        std::string_view target;
        std::string_view referrer;
    };
    std::vector<Reference> references;
    std::vector<std::string_view> pending;
    StackChangingRules changing;
    for (const auto& [name, body] : bodies) {
        bool direct = false;
        for (const OptimizedExpr* node : body->iter_top_down()) {
            direct = direct || changes_stack_itself(*node);
            if (const auto* reference = node->get_if<OptimizedExpr::Identifier>())
                references.push_back({reference->name, name});
        }
        if (direct && changing.insert(std::string(name)).second) pending.push_back(name);
    }
    const auto by_target = [](const Reference& a, const Reference& b) { return a.target < b.target; };
    std::sort(references.begin(), references.end(), by_target);
    while (!pending.empty()) {
        const Reference to{pending.back(), {}};
        pending.pop_back();
        const auto [first, last] = std::equal_range(references.begin(), references.end(), to, by_target);
        for (auto reference = first; reference != last; ++reference) {
            if (changing.insert(std::string(reference->referrer)).second) pending.push_back(reference->referrer);
        }
    }
    return changing;
}

OptimizedRule restore_on_err(OptimizedRule rule, const StackChangingRules& changing) {
    // Whether each node rebuilt so far, whose parent is not yet, changes the stack outside the
    // parts already wrapped, in the order of the walk: the last ones belong to the children of
    // the node at hand. So each node is looked at once, not once for every node above it.
    WalkStack<char, 64> changes;
    const auto restore = [&](OptimizedExpr expr) {
        const std::size_t children =
            expr.is<OptimizedExpr::RestoreOnErr>()
                ? 0
                : std::visit([](const auto& kind) { return tree::child_count<std::remove_cvref_t<decltype(kind)>>; },
                             expr.kind());
        const std::size_t first = changes.size() - children;
        std::size_t next = first;
        expr = wrap_children(std::move(expr), [&](const OptimizedExpr&) { return changes[next++] != 0; });
        const auto* reference = expr.get_if<OptimizedExpr::Identifier>();
        bool changing_here =
            changes_stack_itself(expr) || (reference != nullptr && changing.contains(reference->name));
        std::size_t child = first;
        std::visit(
            [&](const auto& kind) {
                if (children == 0) return;
                tree::for_each_child(kind, [&](const OptimizedExpr& each) {
                    if (!each.is<OptimizedExpr::RestoreOnErr>() && changes[child]) changing_here = true;
                    ++child;
                });
            },
            expr.kind());
        changes.truncate(first);
        changes.push_back(changing_here);
        return expr;
    };
    rule.expr = std::move(rule.expr).map_bottom_up(restore);
    return rule;
}

}  // namespace torv_meta::optimizer::restorer
