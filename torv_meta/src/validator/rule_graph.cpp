/*
 * Works out which grammar rules and expressions cannot fail, and which may succeed without
 * consuming input. form_of reduces one expression to a constant, a reference or a combination of
 * its children, and fold carries that through a whole tree without recursing. The RuleGraph
 * constructor numbers the rules, groups them into components and builds one gate network per test,
 * which fixed_point solves. Queries enter through holds, which folds over the solved answers and
 * keeps what it finds in memos keyed by expression address. The queried expressions must therefore
 * stay alive and in place while the graph is in use.
 */
#include "rule_graph.hpp"

#include <algorithm>
#include <type_traits>
#include <variant>

#include <torv_meta/walk_stack.hpp>

namespace torv_meta::validator {
namespace {

using tree::Identifier;

// What the answer of one expression is made of, for one test.
struct Form {
    enum class Kind : std::uint8_t { Constant, Reference, Inner, All, Any };
    Kind kind;
    bool value = false;
    std::string_view name;
    const ParserNode* first = nullptr;
    const ParserNode* second = nullptr;

    static Form constant(bool value) { return Form{Kind::Constant, value, {}, nullptr, nullptr}; }
    static Form reference(std::string_view name) {
        return Form{Kind::Reference, false, name, nullptr, nullptr};
    }
    static Form inner(const ParserNode& child) {
        return Form{Kind::Inner, false, {}, &child, nullptr};
    }
    static Form all(const ParserNode& lhs, const ParserNode& rhs) {
        return Form{Kind::All, false, {}, &lhs, &rhs};
    }
    static Form any(const ParserNode& lhs, const ParserNode& rhs) {
        return Form{Kind::Any, false, {}, &lhs, &rhs};
    }
};

template <class K, template <class> class Of>
inline constexpr bool is_kind = std::is_same_v<K, Of<ParserNode>>;

// The built-in rules that may succeed without consuming input and leave the stack as long as it
// was, or empty: the positions, and the stack rules that match entries which may be empty or
// none at all. A repetition of one of them never ends. POP and DROP fail once the stack is
// empty, so repeating them ends.
bool may_match_nothing(const Identifier& reference) {
    return reference.name == "SOI" || reference.name == "EOI" || reference.name == "PEEK" ||
           reference.name == "PEEK_ALL" || reference.name == "POP_ALL";
}
// The bounds are not looked at: a slice may select no entries, or only empty ones.
bool may_match_nothing(const tree::PeekSlice&) { return true; }

// Answers for one level only and leaves the children to fold. True means "cannot fail" under
// NonFailing and "may succeed without consuming" under NonProgressing. A kind added to the variant
// needs a branch here, since the last one asserts that only RepeatMinMax is left.
Form form_of(Test test, const ParserExpr& expr) {
    const bool progressing = test == Test::NonProgressing;
    return std::visit(
        [&](const auto& kind) -> Form {
            using K = std::remove_cvref_t<decltype(kind)>;
            if constexpr (std::is_same_v<K, tree::Literal> ||
                          std::is_same_v<K, tree::InsensitiveLiteral>) {
                return Form::constant(kind.text.empty());
            } else if constexpr (std::is_same_v<K, tree::Range>) {
                return Form::constant(false);
            } else if constexpr (std::is_same_v<K, tree::PeekSlice>) {
                return Form::constant(progressing && may_match_nothing(kind));
            } else if constexpr (std::is_same_v<K, Identifier>) {
                // Tested before the name becomes a reference, so these built-ins need no rule to
                // answer true. Under NonFailing they go on as references, which count as false
                // when the graph has no rule of that name.
                if (progressing && may_match_nothing(kind)) return Form::constant(true);
                return Form::reference(kind.name);
            } else if constexpr (is_kind<K, tree::PositivePredicate>) {
                // A predicate consumes nothing when it succeeds, whatever its child does, so the
                // child matters only for whether it can fail.
                return progressing ? Form::constant(true) : Form::inner(*kind.inner);
            } else if constexpr (is_kind<K, tree::NegativePredicate>) {
                return Form::constant(progressing);
            } else if constexpr (is_kind<K, tree::Sequence>) {
                // One side that can fail makes the sequence able to fail, and one side that must
                // consume makes it consume, so both sides have to hold.
                return Form::all(*kind.lhs, *kind.rhs);
            } else if constexpr (is_kind<K, tree::Choice>) {
                return Form::any(*kind.lhs, *kind.rhs);
            } else if constexpr (is_kind<K, tree::Optional> || is_kind<K, tree::Repeat> ||
                                 is_kind<K, tree::RepeatMax>) {
                // Zero rounds already count as success without input, so the child does not
                // matter.
                return Form::constant(true);
            } else if constexpr (is_kind<K, tree::RepeatOnce> || is_kind<K, tree::Push>) {
                return Form::inner(*kind.inner);
            } else if constexpr (is_kind<K, tree::RepeatExact> || is_kind<K, tree::RepeatMin>) {
                // From one round up the child decides: three rounds of x cannot fail if x cannot,
                // and may consume nothing if x may.
                return kind.count == 0 ? Form::constant(true) : Form::inner(*kind.inner);
            } else {
                static_assert(is_kind<K, tree::RepeatMinMax>);
                return kind.min == 0 ? Form::constant(true) : Form::inner(*kind.inner);
            }
        },
        expr);
}

constexpr std::uint32_t ANY = 1;
constexpr std::uint32_t ALL = 2;

// Folds the forms of `test` below `expr` into one value, the children of a form before it, with
// a stack of its own. `leaf` gives the value of a constant or a reference, `join` that of a
// sequence or a choice from its two sides'; a form around one child has that child's value.
// `known`, when given, holds the values of expressions folded before, which are not folded
// again, and receives the new ones.
template <class Value, class Known, class Leaf, class Join>
Value fold(Test test, const ParserExpr& expr, Known* known, Leaf&& leaf, Join&& join) {
    struct Step {
        const ParserExpr* expr;
        Form form;
        std::uint8_t entered;  // children entered so far; each leaves its value in `values`
    };
    WalkStack<Step, 64> steps;
    WalkStack<Value, 64> values;
    const auto finish = [&](const ParserExpr* each, Value value) {
        if (known) known->emplace(each, value);
        values.push_back(std::move(value));
    };
    // Leaves one value on `values` at once for a known expression or a leaf. Otherwise it pushes a
    // step, whose value follows when its children are done.
    const auto enter = [&](const ParserExpr& each) {
        if (known) {
            if (const auto found = known->find(&each); found != known->end()) {
                values.push_back(found->second);
                return;
            }
        }
        const Form form = form_of(test, each);
        if (form.kind == Form::Kind::Constant || form.kind == Form::Kind::Reference) {
            finish(&each, leaf(form));
        } else {
            steps.push_back({&each, form, 0});
        }
    };
    // For `a ~ (b | c)` the value stack goes [a], [a, b], [a, b, c], then [a, joined choice], and
    // ends with the single result of the sequence.
    enter(expr);
    while (!steps.empty()) {
        Step& step = steps.back();
        const ParserNode* const children[] = {step.form.first, step.form.second};
        if (step.entered < 2 && children[step.entered] != nullptr) {
            enter(children[step.entered++]->expr);  // may invalidate `step`
            continue;
        }
        // Copied because finish still needs the step after pop_back has removed it.
        const Step done = step;
        steps.pop_back();
        if (done.form.kind == Form::Kind::Inner) {
            Value inner = std::move(values.back());
            values.pop_back();
            finish(done.expr, std::move(inner));
            continue;
        }
        // The right side was entered last, so its value is on top.
        Value second = std::move(values.back());
        values.pop_back();
        Value first = std::move(values.back());
        values.pop_back();
        finish(done.expr, join(done.form, std::move(first), std::move(second)));
    }
    return std::move(values.back());
}

}  // namespace

// Edge targets are used as indexes unchecked, so they must be below edges.size(). With edges 0 to
// 1, 1 to 0 and 1 to 2, node 2 closes first as component 0, without a cycle; nodes 1 and 0 then
// close together as component 1, which has one.
Components::Components(const std::vector<std::vector<Id>>& edges) {
    const std::size_t count = edges.size();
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
                // Moved on before enter, which may reallocate `calls`, so that the walk resumes at
                // the next edge once the target is finished.
                ++calls.back().second;
                const Id target = edges[rule][edge];
                if (order[target] == UNSEEN) {
                    enter(target);
                } else if (on_stack[target]) {
                    // Only targets still on the stack count. One that is off it belongs to a
                    // closed component, and its lower number could keep this rule from ever
                    // closing its own.
                    low[rule] = std::min(low[rule], order[target]);
                }
                continue;
            }
            calls.pop_back();
            // Hands what the finished rule could reach to its caller, as a recursive call would on
            // return.
            if (!calls.empty()) {
                Id& caller_low = low[calls.back().first];
                caller_low = std::min(caller_low, low[rule]);
            }
            // A lower number means that an earlier rule on the stack is reachable, so the
            // component is not complete and its members stay on the stack.
            if (low[rule] != order[rule]) continue;
            // `cyclic` has one entry per closed component, so its size is the next number.
            // Components reachable from this one have closed before it and have lower numbers,
            // which the comparison in RuleGraph::holds depends on.
            const Id component = static_cast<Id>(cyclic.size());
            // A lone member is cyclic only through an edge to itself, while a second member is
            // proof enough of a cycle.
            bool cycle = std::find(edges[rule].begin(), edges[rule].end(), rule) !=
                         edges[rule].end();
            Id member;
            do {
                member = stack.back();
                stack.pop_back();
                on_stack[member] = 0;
                of[member] = component;
                cycle = cycle || member != rule;
            } while (member != rule);
            cyclic.push_back(cycle);
        }
    }
}

// The graph keeps views of the names and pointers to the bodies, so both must outlive it.
RuleGraph::RuleGraph(const RuleMap& rules) {
    std::vector<std::pair<std::string_view, const ParserNode*>> entries(rules.begin(), rules.end());
    // Ordering by position and then by name makes the ids independent of the map's iteration
    // order.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        const std::size_t a_start = a.second->span.start();
        const std::size_t b_start = b.second->span.start();
        return a_start != b_start ? a_start < b_start : a.first < b.first;
    });
    names_.reserve(entries.size());
    bodies_.reserve(entries.size());
    for (const auto& [name, body] : entries) {
        ids_.emplace(name, static_cast<Id>(names_.size()));
        names_.push_back(name);
        bodies_.push_back(body);
    }

    // The walk serves only to visit nodes, so its callback returns nothing to collect. Names
    // without a rule add no edge, and a repeated reference adds a repeated edge, which does not
    // change the components.
    std::vector<std::vector<Id>> references(size());
    for (Id rule = 0; rule < size(); ++rule) {
        body(rule).filter_map_top_down([&](const ParserNode& node) -> std::optional<char> {
            if (const auto* identifier = std::get_if<Identifier>(&node.expr))
                if (const std::optional<Id> target = find(identifier->name))
                    references[rule].push_back(*target);
            return std::nullopt;
        });
    }
    components_ = Components(references).of;

    for (const Test test : {Test::NonFailing, Test::NonProgressing}) {
        Network& network = networks_[static_cast<std::size_t>(test)];
        // These gates come first so that a rule's id is also its gate's index. build counts on the
        // next two being size() and size() + 1.
        for (std::size_t rule = 0; rule < size(); ++rule) add_gate(network, ANY);
        add_gate(network, ANY);  // never holds: nothing feeds it
        add_gate(network, ANY);  // always holds: the propagation starts from it
        // The gate of the body feeds the gate of its rule. build may grow `users`, but it runs
        // before operator[] does, so the reference obtained is into the grown vector.
        for (Id rule = 0; rule < size(); ++rule)
            network.users[build(network, test, body(rule))].push_back(rule);
        // Solved only after all bodies are wired in, since a rule may refer to one with a higher
        // id.
        network.unrestricted.rules = fixed_point(network, {});
    }
}

std::optional<RuleGraph::Id> RuleGraph::find(std::string_view name) const {
    const auto found = ids_.find(name);
    if (found == ids_.end()) return std::nullopt;
    return found->second;
}

std::uint32_t RuleGraph::add_gate(Network& network, std::uint32_t inputs_needed) {
    network.gates.push_back(Gate{inputs_needed});
    network.users.emplace_back();
    return static_cast<std::uint32_t>(network.gates.size() - 1);
}

// Returns the index of the gate that stands for `node`. Constants and references map to gates that
// exist already, and a form around one child passes on its child's gate. No memo is given, because
// each body is built once per test.
std::uint32_t RuleGraph::build(Network& network, Test test, const ParserNode& node) {
    const std::uint32_t never = static_cast<std::uint32_t>(size());
    const std::uint32_t always = never + 1;
    return fold<std::uint32_t, Memo<std::uint32_t>>(
        test, node.expr, nullptr,
        [&](const Form& form) -> std::uint32_t {
            if (form.kind == Form::Kind::Constant) return form.value ? always : never;
            return find(form.name).value_or(never);
        },
        [&](const Form& form, std::uint32_t lhs, std::uint32_t rhs) {
            const std::uint32_t gate = add_gate(network, form.kind == Form::Kind::All ? ALL : ANY);
            // For `r ~ r` both lines add the gate to the same list, so when r flips it counts
            // twice and meets the two inputs needed.
            network.users[lhs].push_back(gate);
            network.users[rhs].push_back(gate);
            return gate;
        });
}

// Starts with everything false and spreads truth from the always gate, so a rule supported only by
// itself stays false. Under NonFailing, `a = { a | "" }` holds, since the empty literal alone
// opens the choice. `a = { a ~ "" }` does not: its gate needs two inputs and gets one, while a
// waits for itself.
std::vector<char> RuleGraph::fixed_point(const Network& network,
                                         const std::vector<Id>& excluded) const {
    std::vector<char> holds(network.gates.size(), 0);
    std::vector<std::uint32_t> missing(network.gates.size());
    for (std::size_t gate = 0; gate < network.gates.size(); ++gate)
        missing[gate] = network.gates[gate].inputs_needed;
    for (const Id rule : excluded) missing[rule] = 0;  // never reaches zero by a decrement

    const std::uint32_t always = static_cast<std::uint32_t>(size()) + 1;
    std::vector<std::uint32_t> pending{always};
    holds[always] = 1;
    while (!pending.empty()) {
        const std::uint32_t gate = pending.back();
        pending.pop_back();
        for (const std::uint32_t user : network.users[gate]) {
            // Skips gates that hold already, so each enters `pending` at most once, and excluded
            // rules, whose count was set to zero above.
            if (holds[user] || missing[user] == 0) continue;
            if (--missing[user] == 0) {
                holds[user] = 1;
                pending.push_back(user);
            }
        }
    }
    // Drops the two constant gates and the inner ones, leaving an answer per rule id.
    holds.resize(size());
    return holds;
}

// The memo belongs to one set of answers, because the value of an expression depends on which
// rules are held false.
bool RuleGraph::evaluate(Test test, const ParserExpr& expr, Answers& answers) const {
    return fold<char>(
        test, expr, &answers.expressions,
        [&](const Form& form) -> char {
            if (form.kind == Form::Kind::Constant) return form.value;
            const std::optional<Id> rule = find(form.name);
            return rule && answers.rules[*rule];
        },
        [](const Form& form, char lhs, char rhs) -> char {
            return form.kind == Form::Kind::All ? lhs && rhs : lhs || rhs;
        });
}

// Follows the forms of `test`, so a reference under a constant form, such as inside an optional,
// is left out: it cannot affect the answer. For the same reason each network has its own `reach`
// memo.
std::optional<Id> RuleGraph::highest_component(Network& network, Test test,
                                               const ParserExpr& expr) const {
    return fold<std::optional<Id>>(
        test, expr, &network.reach,
        [&](const Form& form) -> std::optional<Id> {
            if (form.kind == Form::Kind::Constant) return std::nullopt;
            const std::optional<Id> rule = find(form.name);
            if (!rule) return std::nullopt;
            return components_[*rule];
        },
        [](const Form&, std::optional<Id> lhs, std::optional<Id> rhs) {
            // An empty side refers to no rule, so the other side stands; two empty sides give an
            // empty result.
            if (!lhs || !rhs) return lhs ? lhs : rhs;
            return std::optional<Id>(std::max(*lhs, *rhs));
        });
}

bool RuleGraph::holds(Test test, const ParserExpr& expr, std::span<const Id> excluded) {
    Network& network = networks_[static_cast<std::size_t>(test)];
    // Holding rules false can only turn answers false, and holding false a rule that is false
    // anyway, or one that no reference of `expr` reaches (its component is numbered higher),
    // changes no answer; only what is left needs a fixed point of its own.
    if (!evaluate(test, expr, network.unrestricted)) return false;
    if (excluded.empty()) return true;
    const std::optional<Id> reach = highest_component(network, test, expr);
    std::vector<Id> key;
    // The component test is coarse: a rule with a low enough number that `expr` does not reach
    // stays in the key, which costs work but leaves the answer the same.
    for (const Id rule : excluded)
        if (network.unrestricted.rules[rule] && reach && components_[rule] <= *reach)
            key.push_back(rule);
    if (key.empty()) return true;
    // Sorted and stripped of duplicates so that excluding 5, 2, 5 and excluding 2, 5 share one
    // entry.
    std::sort(key.begin(), key.end());
    key.erase(std::unique(key.begin(), key.end()), key.end());
    auto found = network.restricted.find(key);
    if (found == network.restricted.end()) {
        // Solved before emplace moves the key away.
        std::vector<char> answers = fixed_point(network, key);
        found = network.restricted
                    .emplace(std::move(key), Answers{std::move(answers), Memo<char>(&arena_)})
                    .first;
    }
    return evaluate(test, expr, found->second);
}

}  // namespace torv_meta::validator
