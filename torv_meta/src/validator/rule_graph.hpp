#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <memory_resource>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <torv_meta/validator.hpp>

namespace torv_meta::validator {

// The two questions that the tree checks ask of an expression.
enum class Test : std::uint8_t { NonFailing, NonProgressing };

using Id = std::uint32_t;
inline constexpr Id NO_RULE = std::numeric_limits<Id>::max();

// The strongly connected components of a graph given by the targets of each node's edges, and
// whether each holds a cycle (Tarjan's algorithm, with its own stack). A component is numbered
// after every component that it reaches.
struct Components {
    std::vector<Id> of;
    std::vector<char> cyclic;

    explicit Components(const std::vector<std::vector<Id>>& edges);
};

// The rules of a rule map numbered in grammar order, with the answers of both tests for every
// rule.
//
// Both tests are monotone in the answers for the rules that an expression refers to (a sequence
// needs both sides, a choice either; every other kind is a constant or passes its child's answer
// on, a negative predicate included), and a reference to a rule on the trace counts as false.
// For such a system, expanding references recursively with a trace gives exactly the least
// fixed point of "rule n holds iff its body holds", solved with the rules of the starting trace
// held false: a shortest derivation never expands one rule twice on a path, so the trace cuts
// nothing it needs. The fixed point is found by propagating truth through a network of and/or
// gates, each rule flipping at most once, so a query costs its expression plus, once per set of
// excluded rules, the size of the grammar. Excluding a rule that is false anyway, or one that
// the expression's references cannot reach, changes nothing, so most queries need no fixed
// point of their own.
class RuleGraph {
public:
    using Id = validator::Id;

    explicit RuleGraph(const RuleMap& rules);

    std::size_t size() const noexcept { return names_.size(); }
    std::string_view name(Id rule) const { return names_[rule]; }
    const ParserNode& body(Id rule) const { return *bodies_[rule]; }
    std::optional<Id> find(std::string_view name) const;

    // Whether `test` holds for `expr` when references to the rules `excluded` count as false.
    bool holds(Test test, const ParserExpr& expr, std::span<const Id> excluded = {});

private:
    // What each expression asked about gave, by its address.
    template <class Value>
    using Memo = std::pmr::unordered_map<const ParserExpr*, Value>;

    struct Gate {
        std::uint32_t inputs_needed;  // 1 for "any", 2 for "all"
    };
    // The answers of one test for every rule with some rules held false, and the answers found
    // so far for the expressions asked about under them, each expression worked out once.
    struct Answers {
        std::vector<char> rules;
        Memo<char> expressions;
    };
    // Gates 0 to size()-1 stand for the rules; then one that never holds and one that always
    // does; then one per sequence and choice.
    struct Network {
        explicit Network(std::pmr::memory_resource* arena)
            : users(arena), unrestricted{{}, Memo<char>(arena)}, reach(arena) {}

        std::vector<Gate> gates;
        std::pmr::vector<std::pmr::vector<std::uint32_t>> users;
        Answers unrestricted;  // nothing excluded
        std::map<std::vector<Id>, Answers> restricted;
        // The highest component of the rules that each expression asked about refers to.
        Memo<std::optional<Id>> reach;
    };

    std::uint32_t add_gate(Network& network, std::uint32_t inputs_needed);
    std::uint32_t build(Network& network, Test test, const ParserNode& node);
    std::vector<char> fixed_point(const Network& network, const std::vector<Id>& excluded) const;
    bool evaluate(Test test, const ParserExpr& expr, Answers& answers) const;
    // The highest component of the rules that `expr` refers to, when it refers to any.
    std::optional<Id> highest_component(Network& network, Test test, const ParserExpr& expr) const;

    // The many small maps and lists of the graph live as long as it does, so they are taken
    // from one arena and given back with it.
    std::pmr::monotonic_buffer_resource arena_;
    std::vector<std::string_view> names_;
    std::vector<const ParserNode*> bodies_;
    std::pmr::unordered_map<std::string_view, Id> ids_{&arena_};
    std::vector<Id> components_;  // of the graph of all references between rules
    Network networks_[2]{Network(&arena_), Network(&arena_)};
};

class ErrorMaker;
std::vector<Error> left_recursion(RuleGraph& graph, ErrorMaker& error);

}  // namespace torv_meta::validator
