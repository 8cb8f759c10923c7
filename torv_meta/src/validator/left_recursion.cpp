#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <type_traits>
#include <variant>

#include "errors.hpp"
#include "rule_graph.hpp"

// The left-recursion walk of one rule s follows, from s's body, every place that can be reached
// without consuming input, expands the rules referred to there, and stops at the first
// reference back to s. Two exact shortcuts keep it linear in the grammar per walk:
// - A rule whose expansion ended without an error is not expanded again in the same walk. Were
//   a later expansion to find a path back to s, that path must pass through a rule that was on
//   the trace at the first expansion and is off it now; the last such rule on the path had
//   finished its own expansion without an error, although the rest of the path led it to s.
// - Only the rules of s's strongly connected component of the left-reference graph (an edge
//   from each rule to the rules that its walk step expands) can lead back to s, so references
//   to other rules are not expanded, and a rule on no cycle needs no walk at all.
// The walk keeps its own stack, so neither deep expressions nor long reference chains deepen
// the call stack.
namespace torv_meta::validator {
namespace {

using Id = RuleGraph::Id;
constexpr Id NO_RULE = std::numeric_limits<Id>::max();

// Whether the walk goes past `lhs` to the right side of a sequence in the body of `rule`.
bool lets_through(RuleGraph& graph, const ParserNode& lhs, Id rule) {
    std::vector<Id> excluded;
    if (rule != NO_RULE) excluded.push_back(rule);
    return graph.holds(Test::NonFailing, lhs.expr, excluded) ||
           graph.holds(Test::NonProgressing, lhs.expr, std::move(excluded));
}

// The nodes that the walk checks after `node` (not an identifier) in the body of `rule`, in
// checking order; unused places are null.
std::array<const ParserNode*, 2> successors(RuleGraph& graph, const ParserNode& node, Id rule) {
    return std::visit(
        [&](const auto& kind) -> std::array<const ParserNode*, 2> {
            using K = std::remove_cvref_t<decltype(kind)>;
            if constexpr (std::is_same_v<K, tree::Sequence<ParserNode>>) {
                return {lets_through(graph, *kind.lhs, rule) ? kind.rhs.get() : kind.lhs.get(),
                        nullptr};
            } else if constexpr (std::is_same_v<K, tree::Choice<ParserNode>>) {
                return {kind.lhs.get(), kind.rhs.get()};
            } else if constexpr (std::is_same_v<K, tree::PositivePredicate<ParserNode>> ||
                                 std::is_same_v<K, tree::NegativePredicate<ParserNode>> ||
                                 std::is_same_v<K, tree::Optional<ParserNode>> ||
                                 std::is_same_v<K, tree::Repeat<ParserNode>> ||
                                 std::is_same_v<K, tree::RepeatOnce<ParserNode>> ||
                                 std::is_same_v<K, tree::Push<ParserNode>>) {
                return {kind.inner.get(), nullptr};
            } else {
                return {nullptr, nullptr};
            }
        },
        node.expr);
}

const tree::Identifier* as_identifier(const ParserNode& node) {
    return std::get_if<tree::Identifier>(&node.expr);
}

// The component of each rule in the left-reference graph, and whether the component holds a
// cycle. Tarjan's algorithm with its own stack.
struct Components {
    std::vector<Id> of;
    std::vector<char> cyclic;

    explicit Components(RuleGraph& graph) {
        const std::size_t count = graph.size();
        std::vector<std::vector<Id>> edges(count);
        std::vector<char> self_loop(count, 0);
        for (Id rule = 0; rule < count; ++rule) {
            std::vector<const ParserNode*> pending{&graph.body(rule)};
            while (!pending.empty()) {
                const ParserNode& node = *pending.back();
                pending.pop_back();
                if (const tree::Identifier* identifier = as_identifier(node)) {
                    if (const std::optional<Id> target = graph.find(identifier->name)) {
                        edges[rule].push_back(*target);
                        if (*target == rule) self_loop[rule] = 1;
                    }
                    continue;
                }
                for (const ParserNode* next : successors(graph, node, rule))
                    if (next) pending.push_back(next);
            }
        }

        constexpr Id UNSEEN = NO_RULE;
        of.assign(count, UNSEEN);
        std::vector<Id> order(count, UNSEEN);
        std::vector<Id> low(count, 0);
        std::vector<char> on_stack(count, 0);
        std::vector<Id> stack;
        std::vector<std::pair<Id, std::size_t>> calls;  // rule, next edge to follow
        Id seen = 0;
        const auto enter = [&](Id rule) {
            order[rule] = low[rule] = seen++;
            stack.push_back(rule);
            on_stack[rule] = 1;
            calls.emplace_back(rule, 0);
        };
        for (Id root = 0; root < count; ++root) {
            if (order[root] != UNSEEN) continue;
            enter(root);
            while (!calls.empty()) {
                const Id rule = calls.back().first;
                const std::size_t edge = calls.back().second;
                if (edge < edges[rule].size()) {
                    ++calls.back().second;
                    const Id target = edges[rule][edge];
                    if (order[target] == UNSEEN) {
                        enter(target);
                    } else if (on_stack[target]) {
                        low[rule] = std::min(low[rule], order[target]);
                    }
                    continue;
                }
                calls.pop_back();
                if (!calls.empty()) low[calls.back().first] = std::min(low[calls.back().first], low[rule]);
                if (low[rule] != order[rule]) continue;
                const Id component = static_cast<Id>(cyclic.size());
                std::size_t members = 0;
                Id member;
                do {
                    member = stack.back();
                    stack.pop_back();
                    on_stack[member] = 0;
                    of[member] = component;
                    ++members;
                } while (member != rule);
                cyclic.push_back(members > 1 || self_loop[rule]);
            }
        }
    }
};

std::string chain_text(const std::vector<std::string_view>& trace, std::string_view last) {
    std::vector<std::string_view> names(trace);
    names.push_back(last);
    if (names.size() > MAX_CHAIN_NAMES) {
        const std::size_t kept = MAX_CHAIN_NAMES / 2;
        names.erase(names.begin() + static_cast<std::ptrdiff_t>(kept),
                    names.end() - static_cast<std::ptrdiff_t>(kept));
        names.insert(names.begin() + static_cast<std::ptrdiff_t>(kept), "...");
    }
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += " -> ";
        text += names[i];
    }
    return text;
}

// The walks of one grammar; per-walk marks are stamped with the walk's number, so starting a
// walk clears nothing.
class Walker {
public:
    explicit Walker(RuleGraph& graph)
        : graph_(graph), components_(graph), on_trace_(graph.size(), 0),
          finished_(graph.size(), 0) {}

    bool on_cycle(Id rule) const { return components_.cyclic[components_.of[rule]]; }

    // The walk from `node`, in the body of the last rule of `trace`, for the first rule of it.
    std::optional<Error> walk(const ParserNode& node, std::vector<std::string_view> trace) {
        if (trace.empty()) return std::nullopt;
        ++walk_;
        const std::string_view start = trace.front();
        const std::optional<Id> start_rule = graph_.find(start);
        for (const std::string_view name : trace)
            if (const std::optional<Id> rule = graph_.find(name)) on_trace_[*rule] = walk_;
        const std::size_t base_depth = trace.size();

        // A null node stands for the end of its rule's expansion.
        struct Step {
            const ParserNode* node;
            Id rule;
        };
        std::vector<Step> steps{{&node, graph_.find(trace.back()).value_or(NO_RULE)}};
        while (!steps.empty()) {
            const Step step = steps.back();
            steps.pop_back();
            if (!step.node) {
                trace.pop_back();
                on_trace_[step.rule] = 0;
                finished_[step.rule] = walk_;
                continue;
            }
            const tree::Identifier* identifier = as_identifier(*step.node);
            if (!identifier) {
                const auto next = successors(graph_, *step.node, step.rule);
                if (next[1]) steps.push_back({next[1], step.rule});
                if (next[0]) steps.push_back({next[0], step.rule});
                continue;
            }
            const std::string_view name = identifier->name;
            if (name == start) {
                const std::string_view written = step.node->span.as_str();
                return custom_error("rule " + std::string(written) + " is left-recursive (" +
                                        chain_text(trace, name) +
                                        "); torv::pratt_parser might be useful in this case",
                                    step.node->span);
            }
            const std::optional<Id> rule = graph_.find(name);
            if (!rule || on_trace_[*rule] == walk_ || finished_[*rule] == walk_) continue;
            if (start_rule && components_.of[*rule] != components_.of[*start_rule]) continue;
            if (trace.size() - base_depth == MAX_LEFT_RECURSION_DEPTH) {
                return custom_error("rule " + std::string(start) +
                                        ": left-recursion check exceeds " +
                                        std::to_string(MAX_LEFT_RECURSION_DEPTH) +
                                        " nested rule references",
                                    step.node->span);
            }
            trace.push_back(graph_.name(*rule));
            on_trace_[*rule] = walk_;
            steps.push_back({nullptr, *rule});
            steps.push_back({&graph_.body(*rule), *rule});
        }
        return std::nullopt;
    }

private:
    RuleGraph& graph_;
    Components components_;
    std::vector<std::uint32_t> on_trace_;
    std::vector<std::uint32_t> finished_;
    std::uint32_t walk_ = 0;
};

}  // namespace

std::vector<Error> left_recursion(RuleGraph& graph) {
    Walker walker(graph);
    std::vector<Error> errors;
    for (Id rule = 0; rule < graph.size(); ++rule) {
        if (!walker.on_cycle(rule)) continue;
        if (std::optional<Error> error = walker.walk(graph.body(rule), {graph.name(rule)}))
            errors.push_back(std::move(*error));
    }
    return errors;
}

std::vector<Error> left_recursion(RuleMap rules) {
    RuleGraph graph(rules);
    return left_recursion(graph);
}

std::optional<Error> check_expr(const ParserNode& node, const RuleMap& rules,
                                const std::vector<std::string>& trace) {
    RuleGraph graph(rules);
    Walker walker(graph);
    return walker.walk(node, std::vector<std::string_view>(trace.begin(), trace.end()));
}

std::vector<Error> validate_left_recursion(const std::vector<ParserRule>& rules) {
    return left_recursion(to_hash_map(rules));
}

}  // namespace torv_meta::validator
