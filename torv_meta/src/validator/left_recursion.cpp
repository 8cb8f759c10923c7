#include <algorithm>
#include <array>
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
//   finished its own expansion without an error, although the rest of the path, which avoids
//   that rule's trace, led it to s.
// - Only the rules from which s can be reached in the left-reference graph (an edge from each
//   rule to the rules that its walk step expands) can lead back to s, so references to other
//   rules are not expanded. A walk from s's own body meets only rules reachable from s, so
//   these are the rules of s's strongly connected component, and a rule on no cycle needs no
//   walk at all.
// The walk keeps its own stack, so neither deep expressions nor long reference chains deepen
// the call stack.
namespace torv_meta::validator {
namespace {

// Whether the walk goes past `lhs` to the right side of a sequence in the body of `rule`.
bool lets_through(RuleGraph& graph, const ParserNode& lhs, Id rule) {
    const std::span<const Id> excluded(&rule, rule == NO_RULE ? 0 : 1);
    return graph.holds(Test::NonFailing, lhs.expr, excluded) ||
           graph.holds(Test::NonProgressing, lhs.expr, excluded);
}

// The nodes that the walk checks after `node` (not an identifier) in the body of `rule`, in
// checking order; unused places are null.
std::array<const ParserNode*, 2> successors(RuleGraph& graph, const ParserNode& node, Id rule) {
    return std::visit(
        [&](const auto& kind) -> std::array<const ParserNode*, 2> {
            using K = std::remove_cvref_t<decltype(kind)>;
            if constexpr (std::is_same_v<K, tree::Sequence<ParserNode>>) {
                // The left side is always tried first at runtime, so it is walked too, after the
                // right side that it may let through.
                if (lets_through(graph, *kind.lhs, rule)) return {kind.rhs.get(), kind.lhs.get()};
                return {kind.lhs.get(), nullptr};
            } else if constexpr (std::is_same_v<K, tree::Choice<ParserNode>>) {
                return {kind.lhs.get(), kind.rhs.get()};
            } else if constexpr (std::is_same_v<K, tree::PositivePredicate<ParserNode>> ||
                                 std::is_same_v<K, tree::NegativePredicate<ParserNode>> ||
                                 std::is_same_v<K, tree::Optional<ParserNode>> ||
                                 std::is_same_v<K, tree::Repeat<ParserNode>> ||
                                 std::is_same_v<K, tree::RepeatOnce<ParserNode>> ||
                                 std::is_same_v<K, tree::RepeatExact<ParserNode>> ||
                                 std::is_same_v<K, tree::RepeatMin<ParserNode>> ||
                                 std::is_same_v<K, tree::RepeatMax<ParserNode>> ||
                                 std::is_same_v<K, tree::RepeatMinMax<ParserNode>> ||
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

// A reference that the walk meets: its node and the rule it names, NO_RULE for none.
struct LeftReference {
    const ParserNode* node;
    Id target;
};

// The references that the walk meets in `node`, in the body of `rule`, without expanding any,
// in the order in which it meets them.
std::vector<LeftReference> left_references(RuleGraph& graph, const ParserNode& node, Id rule) {
    std::vector<LeftReference> found;
    std::vector<const ParserNode*> pending{&node};
    while (!pending.empty()) {
        const ParserNode& each = *pending.back();
        pending.pop_back();
        if (const tree::Identifier* identifier = as_identifier(each)) {
            found.push_back({&each, graph.find(identifier->name).value_or(NO_RULE)});
            continue;
        }
        const auto next = successors(graph, each, rule);
        if (next[1]) pending.push_back(next[1]);
        if (next[0]) pending.push_back(next[0]);
    }
    return found;
}

// The left references of every rule's body: the edges of the left-reference graph.
struct LeftReferences {
    std::vector<std::vector<LeftReference>> of_rule;

    explicit LeftReferences(RuleGraph& graph) : of_rule(graph.size()) {
        for (Id rule = 0; rule < graph.size(); ++rule)
            of_rule[rule] = left_references(graph, graph.body(rule), rule);
    }
};

// The edges of the left-reference graph.
std::vector<std::vector<Id>> edges_of(const LeftReferences& references) {
    std::vector<std::vector<Id>> edges(references.of_rule.size());
    for (std::size_t rule = 0; rule < edges.size(); ++rule)
        for (const LeftReference& reference : references.of_rule[rule])
            if (reference.target != NO_RULE) edges[rule].push_back(reference.target);
    return edges;
}

// 1 for the rules from which `target` can be reached in the left-reference graph (`target`
// included), 0 for the others.
std::vector<Id> leading_to(const LeftReferences& references, Id target) {
    const std::vector<std::vector<Id>> edges = edges_of(references);
    const std::size_t count = edges.size();
    std::vector<std::vector<Id>> callers(count);
    for (Id rule = 0; rule < count; ++rule)
        for (const Id callee : edges[rule]) callers[callee].push_back(rule);
    std::vector<Id> reaches(count, 0);
    reaches[target] = 1;
    std::vector<Id> pending{target};
    while (!pending.empty()) {
        const Id rule = pending.back();
        pending.pop_back();
        for (const Id caller : callers[rule]) {
            if (reaches[caller]) continue;
            reaches[caller] = 1;
            pending.push_back(caller);
        }
    }
    return reaches;
}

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
    // Rules of a group other than the starting rule's never lead back to it.
    Walker(RuleGraph& graph, const LeftReferences& references, std::vector<Id> groups,
           ErrorMaker& error)
        : graph_(graph), references_(references), groups_(std::move(groups)),
          on_trace_(graph.size(), 0), finished_(graph.size(), 0), error_(error) {}

    // The walk through `first`, the references of a node in the body of the last rule of
    // `trace`, for the first rule of it.
    std::optional<Error> walk(const std::vector<LeftReference>& first,
                              std::vector<std::string_view> trace) {
        ++walk_;
        const std::string_view start = trace.front();
        const std::optional<Id> start_rule = graph_.find(start);
        for (const std::string_view name : trace)
            if (const std::optional<Id> rule = graph_.find(name)) on_trace_[*rule] = walk_;

        // The references of each body being expanded, and how many of them were met.
        struct Frame {
            const std::vector<LeftReference>* references;
            std::size_t met;
            Id rule;  // NO_RULE for the node that the walk began with
        };
        std::vector<Frame> frames{{&first, 0, NO_RULE}};
        while (!frames.empty()) {
            Frame& frame = frames.back();
            if (frame.met == frame.references->size()) {
                if (frame.rule != NO_RULE) {
                    trace.pop_back();
                    on_trace_[frame.rule] = 0;
                    finished_[frame.rule] = walk_;
                }
                frames.pop_back();
                continue;
            }
            const LeftReference reference = (*frame.references)[frame.met++];
            const std::string_view name = as_identifier(*reference.node)->name;
            if (start_rule ? reference.target == *start_rule : name == start) {
                // The reference by its name: its span also covers parentheses around it.
                return error_("rule " + std::string(name) +
                                        " is left-recursive (" + chain_text(trace, name) +
                                        "); torv::pratt_parser might be useful in this case",
                                    reference.node->span);
            }
            const Id rule = reference.target;
            if (rule == NO_RULE || on_trace_[rule] == walk_ || finished_[rule] == walk_) continue;
            if (start_rule && groups_[rule] != groups_[*start_rule]) continue;
            if (frames.size() > MAX_LEFT_RECURSION_DEPTH) {
                return error_("rule " + std::string(start) +
                                        ": left-recursion check exceeds " +
                                        std::to_string(MAX_LEFT_RECURSION_DEPTH) +
                                        " nested rule references",
                                    reference.node->span);
            }
            trace.push_back(graph_.name(rule));
            on_trace_[rule] = walk_;
            frames.push_back({&references_.of_rule[rule], 0, rule});
        }
        return std::nullopt;
    }

private:
    RuleGraph& graph_;
    const LeftReferences& references_;
    std::vector<Id> groups_;
    std::vector<std::uint32_t> on_trace_;
    std::vector<std::uint32_t> finished_;
    std::uint32_t walk_ = 0;
    ErrorMaker& error_;
};

}  // namespace

std::vector<Error> left_recursion(RuleGraph& graph, ErrorMaker& error) {
    // A walk starts in the body of its rule, so every rule that it expands can be reached from
    // that rule; the ones that also lead back to it are those of its component.
    const LeftReferences references(graph);
    const Components components(edges_of(references));
    Walker walker(graph, references, components.of, error);
    std::vector<Error> errors;
    for (Id rule = 0; rule < graph.size(); ++rule) {
        if (!components.cyclic[components.of[rule]]) continue;
        if (std::optional<Error> error = walker.walk(references.of_rule[rule], {graph.name(rule)}))
            errors.push_back(std::move(*error));
    }
    return errors;
}

std::vector<Error> left_recursion(RuleMap rules) {
    RuleGraph graph(rules);
    ErrorMaker error;
    return left_recursion(graph, error);
}

std::optional<Error> check_expr(const ParserNode& node, const RuleMap& rules,
                                const std::vector<std::string>& trace) {
    if (trace.empty()) return std::nullopt;
    RuleGraph graph(rules);
    const LeftReferences references(graph);
    // Starting anywhere, only the rules that lead back to the first rule of the trace matter.
    const std::optional<Id> start = graph.find(trace.front());
    std::vector<Id> groups(graph.size(), 0);
    if (start) groups = leading_to(references, *start);
    ErrorMaker error;
    Walker walker(graph, references, std::move(groups), error);
    const Id rule = graph.find(trace.back()).value_or(NO_RULE);
    return walker.walk(left_references(graph, node, rule),
                       std::vector<std::string_view>(trace.begin(), trace.end()));
}

std::vector<Error> validate_left_recursion(const std::vector<ParserRule>& rules) {
    return left_recursion(to_hash_map(rules));
}

}  // namespace torv_meta::validator
