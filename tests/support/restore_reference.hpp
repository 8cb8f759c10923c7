#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

#include <torv_meta/optimizer.hpp>

#include "optimizer/restorer.hpp"

// The restore pass as first written, which the pass's own answers are checked against: every
// question about a child walks the rules it refers to, with a cache of its own.
namespace torv_meta::optimizer::restorer::reference {

// What is known about whether a rule changes the match stack, while one question is answered.
enum class Mark : std::uint8_t { InProgress, KnownFalse, KnownTrue };
using RestoreCache = std::unordered_map<std::string, Mark>;

bool child_modifies_state(const OptimizedExpr& expr, const OptimizedRuleMap& rules,
                          RestoreCache& cache);

// Whether the body of the rule `name` changes the stack, with references met again while the
// answer is open counting as not changing it.
inline bool rule_modifies_state(const std::string& name, const OptimizedRuleMap& rules,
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

// Whether `expr` pushes, uses DROP, POP or POP_ALL, or refers to a rule that does; a reference met again
// while its own answer is being worked out counts as not changing the stack.
inline bool child_modifies_state(const OptimizedExpr& expr, const OptimizedRuleMap& rules,
                                 RestoreCache& cache) {
    for (const OptimizedExpr* node : expr.iter_top_down()) {
        if (changes_stack_itself(*node)) return true;
        const auto* reference = node->get_if<OptimizedExpr::Identifier>();
        if (reference != nullptr && rule_modifies_state(reference->name, rules, cache)) return true;
    }
    return false;
}

// The wrapping of one node whose children are already processed.
inline OptimizedExpr wrap_branching_exprs(OptimizedExpr expr, const OptimizedRuleMap& rules) {
    return wrap_children(std::move(expr), [&rules](const OptimizedExpr& child) {
        RestoreCache cache;
        return child_modifies_state(child, rules, cache);
    });
}

}  // namespace torv_meta::optimizer::restorer::reference
