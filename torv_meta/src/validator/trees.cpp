/*
 * Reports repetitions that would never end and choices that can never be reached, by asking a
 * RuleGraph about the expressions in the rules. Each validator maps rule names to bodies, builds a
 * graph from the map and passes the graph and the rules to a checker that collects errors.
 * validate_ast runs the three checkers and left_recursion on one graph, then sorts the errors by
 * position. The map and the graph point into the caller's rules, which must stay in place and
 * unchanged meanwhile.
 */
#include <algorithm>
#include <string>
#include <variant>

#include "errors.hpp"
#include "rule_graph.hpp"

namespace torv_meta::validator {
namespace {

// The ids of the names of `trace` that are rules of `graph`.
std::vector<RuleGraph::Id> rules_of(const RuleGraph& graph, const std::vector<std::string>& trace) {
    std::vector<RuleGraph::Id> rules;
    // A name without a rule has no id to exclude, so it is dropped.
    for (const std::string& name : trace)
        if (const std::optional<RuleGraph::Id> rule = graph.find(name)) rules.push_back(*rule);
    return rules;
}

// Gives the child only for the repetitions without an upper limit. Exact, max and min-max repeats
// stop by themselves, so they return null like expressions that repeat nothing.
const ParserNode* repeated_child(const ParserExpr& expr) {
    if (const auto* repeat = std::get_if<tree::Repeat<ParserNode>>(&expr)) return repeat->inner.get();
    if (const auto* once = std::get_if<tree::RepeatOnce<ParserNode>>(&expr)) return once->inner.get();
    if (const auto* min = std::get_if<tree::RepeatMin<ParserNode>>(&expr)) return min->inner.get();
    return nullptr;
}

std::vector<Error> repetition_errors(const std::vector<ParserRule>& rules, RuleGraph& graph,
                                     ErrorMaker& error) {
    std::vector<Error> errors;
    for (const ParserRule& rule : rules) {
        append(errors, rule.node.filter_map_top_down([&](const ParserNode& node) -> std::optional<Error> {
            const ParserNode* inner = repeated_child(node.expr);
            if (!inner) return std::nullopt;
            // The child is tested rather than the repetition, because a plain repeat itself counts
            // as non-failing whatever it holds. Returning here gives one error per repetition, and
            // this message wins when both tests hold.
            if (graph.holds(Test::NonFailing, inner->expr))
                return error(
                    "expression inside repetition cannot fail and will repeat infinitely",
                    node.span);
            if (graph.holds(Test::NonProgressing, inner->expr))
                return error(
                    "expression inside repetition is non-progressing and will repeat infinitely",
                    node.span);
            return std::nullopt;
        }));
    }
    return errors;
}

std::vector<Error> choice_errors(const std::vector<ParserRule>& rules, RuleGraph& graph,
                                 ErrorMaker& error) {
    std::vector<Error> errors;
    for (const ParserRule& rule : rules) {
        append(errors, rule.node.filter_map_top_down([&](const ParserNode& node) -> std::optional<Error> {
            const auto* choice = std::get_if<tree::Choice<ParserNode>>(&node.expr);
            if (!choice) return std::nullopt;
            // With `a | b | c` nested as `(a | b) | c`, the outer node tests b, the right side of
            // the nested choice, and the inner node tests a. The error thus lands on the
            // alternative that blocks the rest, and the last one, c, is not tested since nothing
            // follows it.
            const auto* nested = std::get_if<tree::Choice<ParserNode>>(&choice->lhs->expr);
            const ParserNode& tested = nested ? *nested->rhs : *choice->lhs;
            if (!graph.holds(Test::NonFailing, tested.expr)) return std::nullopt;
            return error("expression cannot fail; following choices cannot be reached",
                                tested.span);
        }));
    }
    return errors;
}

std::vector<Error> whitespace_comment_errors(const std::vector<ParserRule>& rules,
                                             RuleGraph& graph, ErrorMaker& error) {
    std::vector<Error> errors;
    for (const ParserRule& rule : rules) {
        // These two rules are tested as whole bodies, with no repetition operator needed around
        // them.
        if (rule.name != "WHITESPACE" && rule.name != "COMMENT") continue;
        if (graph.holds(Test::NonFailing, rule.node.expr)) {
            errors.push_back(
                error(rule.name + " cannot fail and will repeat infinitely", rule.node.span));
        } else if (graph.holds(Test::NonProgressing, rule.node.expr)) {
            errors.push_back(error(
                rule.name + " is non-progressing and will repeat infinitely", rule.node.span));
        }
    }
    return errors;
}

torv::offset_location::Span span_of(const Error& error) {
    const auto* span = std::get_if<torv::offset_location::Span>(&error.location());
    // Sorting needs a start and an end, so the checks that validate_ast runs must make their
    // errors from spans.
    if (!span) torv::unreachable();
    return *span;
}

}  // namespace

// The map holds pointers to the nodes inside `rules`. When a name occurs twice the later rule
// replaces the earlier one, though the checkers still walk both.
RuleMap to_hash_map(const std::vector<ParserRule>& rules) {
    RuleMap map;
    for (const ParserRule& rule : rules) map.insert_or_assign(rule.name, &rule.node);
    return map;
}

// Builds a whole graph for one query, with the rules named in `trace` held false. For many
// expressions, sharing one graph as the validators do avoids solving the networks again.
bool is_non_failing(const ParserExpr& expr, const RuleMap& rules,
                    const std::vector<std::string>& trace) {
    RuleGraph graph(rules);
    return graph.holds(Test::NonFailing, expr, rules_of(graph, trace));
}

bool is_non_progressing(const ParserExpr& expr, const RuleMap& rules,
                        const std::vector<std::string>& trace) {
    RuleGraph graph(rules);
    return graph.holds(Test::NonProgressing, expr, rules_of(graph, trace));
}

std::vector<Error> validate_repetition(const std::vector<ParserRule>& rules) {
    const RuleMap map = to_hash_map(rules);
    RuleGraph graph(map);
    ErrorMaker error;
    return repetition_errors(rules, graph, error);
}

std::vector<Error> validate_choices(const std::vector<ParserRule>& rules) {
    const RuleMap map = to_hash_map(rules);
    RuleGraph graph(map);
    ErrorMaker error;
    return choice_errors(rules, graph, error);
}

std::vector<Error> validate_whitespace_comment(const std::vector<ParserRule>& rules) {
    const RuleMap map = to_hash_map(rules);
    RuleGraph graph(map);
    ErrorMaker error;
    return whitespace_comment_errors(rules, graph, error);
}

std::vector<Error> validate_ast(const std::vector<ParserRule>& rules) {
    // One map and one graph serve all four checks, so that fixed points are found once.
    const RuleMap map = to_hash_map(rules);
    RuleGraph graph(map);
    ErrorMaker error;
    std::vector<Error> errors = repetition_errors(rules, graph, error);
    append(errors, choice_errors(rules, graph, error));
    append(errors, whitespace_comment_errors(rules, graph, error));
    append(errors, left_recursion(graph, error));
    // Errors with the same span keep the order of the checks above, because the sort is stable. Of
    // two errors that start together the shorter span comes first: 4 to 9 precedes 4 to 12.
    std::stable_sort(errors.begin(), errors.end(), [](const Error& a, const Error& b) {
        const torv::offset_location::Span left = span_of(a);
        const torv::offset_location::Span right = span_of(b);
        return std::pair(left.start, left.end) < std::pair(right.start, right.end);
    });
    return errors;
}

}  // namespace torv_meta::validator
