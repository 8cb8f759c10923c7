#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <torv_meta/optimizer.hpp>

namespace torv_meta::optimizer::restorer {

// What is known about whether a rule changes the match stack, while one question is answered.
enum class Mark : std::uint8_t { InProgress, KnownFalse, KnownTrue };
using RestoreCache = std::unordered_map<std::string, Mark>;

// The rules whose bodies change the match stack (a push, DROP or POP), there or through the
// rules they refer to: the rules for which a reference alone makes child_modifies_state true.
using StackChangingRules = std::unordered_set<std::string>;
StackChangingRules stack_changing_rules(const OptimizedRuleMap& rules);

// Wraps in a RestoreOnErr every alternative, optional part and repeated part of the rule that
// changes the match stack, there or through the rules it refers to. `changing` is
// stack_changing_rules(rules), worked out once for all the rules of a grammar.
OptimizedRule restore_on_err(OptimizedRule rule, const OptimizedRuleMap& rules);
OptimizedRule restore_on_err(OptimizedRule rule, const StackChangingRules& changing);

// The wrapping of one node whose children are already processed.
OptimizedExpr wrap_branching_exprs(OptimizedExpr expr, const OptimizedRuleMap& rules);

// Whether `expr` pushes, uses DROP or POP, or refers to a rule that does; a reference met again
// while its own answer is being worked out counts as not changing the stack.
bool child_modifies_state(const OptimizedExpr& expr, const OptimizedRuleMap& rules,
                          RestoreCache& cache);

}  // namespace torv_meta::optimizer::restorer
