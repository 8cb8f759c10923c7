#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <torv_meta/optimizer.hpp>

namespace torv_meta::optimizer::restorer {

// The rules whose bodies change the match stack (a push, DROP or POP), there or through the
// rules they refer to.
using StackChangingRules = std::unordered_set<std::string>;
// Of two rules with one name, the later one counts.
StackChangingRules stack_changing_rules(const std::vector<OptimizedRule>& rules);

// Wraps in a RestoreOnErr every alternative, optional part and repeated part of the rule that
// changes the match stack, there or through the rules it refers to. `changing` is
// stack_changing_rules of the grammar's rules, worked out once for all of them.
OptimizedRule restore_on_err(OptimizedRule rule, const StackChangingRules& changing);

// Whether `node` itself pushes, or is a DROP or a POP.
bool changes_stack_itself(const OptimizedExpr& node);

// Wraps the children of a choice, an optional or a repetition for which `modifies` holds;
// `modifies` is asked about them in order, lhs before rhs.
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

}  // namespace torv_meta::optimizer::restorer
