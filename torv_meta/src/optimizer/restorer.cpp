#include <torv_meta/optimizer/restorer.hpp>

#include <memory>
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

OptimizedExpr wrap_branching_exprs(OptimizedExpr expr, const OptimizedRuleMap& rules) {
    const auto wrap_if_modifies = [&rules](std::unique_ptr<OptimizedExpr>& child) {
        RestoreCache cache;
        if (child_modifies_state(*child, rules, cache)) {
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

OptimizedRule restore_on_err(OptimizedRule rule, const OptimizedRuleMap& rules) {
    rule.expr = std::move(rule.expr).map_bottom_up(
        [&rules](OptimizedExpr expr) { return wrap_branching_exprs(std::move(expr), rules); });
    return rule;
}

}  // namespace torv_meta::optimizer::restorer
