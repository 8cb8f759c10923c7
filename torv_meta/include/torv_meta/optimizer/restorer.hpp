#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include <torv_meta/optimizer.hpp>

namespace torv_meta::optimizer::restorer {

// What is known about whether a rule changes the match stack, while one question is answered.
enum class Mark : std::uint8_t { InProgress, KnownFalse, KnownTrue };
using RestoreCache = std::unordered_map<std::string, Mark>;

// Wraps in a RestoreOnErr every alternative, optional part and repeated part of the rule that
// changes the match stack, there or through the rules it refers to.
OptimizedRule restore_on_err(OptimizedRule rule, const OptimizedRuleMap& rules);

// The wrapping of one node whose children are already processed.
OptimizedExpr wrap_branching_exprs(OptimizedExpr expr, const OptimizedRuleMap& rules);

// Whether `expr` pushes, uses DROP or POP, or refers to a rule that does; a reference met again
// while its own answer is being worked out counts as not changing the stack.
bool child_modifies_state(const OptimizedExpr& expr, const OptimizedRuleMap& rules,
                          RestoreCache& cache);

}  // namespace torv_meta::optimizer::restorer
