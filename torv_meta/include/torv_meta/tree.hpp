#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <torv_meta/walk_stack.hpp>

// The node kinds of the expression trees (ast::Expr, optimizer::OptimizedExpr and the rule
// reader's ParserNode) and the generic operations over them. Every kind is a small aggregate
// whose static `fields(self)` ties its payload in order; a child is owned through
// std::unique_ptr of the tree's node type. A node type holds a std::variant of its kinds,
// reachable through `kind()`; NodeBase below is that node type's class, written once.
namespace torv_meta::tree {

struct Literal {
    static constexpr std::string_view kind_name = "Literal";
    std::string text;
    static auto fields(auto& self) { return std::tie(self.text); }
};

struct InsensitiveLiteral {
    static constexpr std::string_view kind_name = "InsensitiveLiteral";
    std::string text;
    static auto fields(auto& self) { return std::tie(self.text); }
};

struct Range {
    static constexpr std::string_view kind_name = "Range";
    std::string start;
    std::string end;
    static auto fields(auto& self) { return std::tie(self.start, self.end); }
};

struct Identifier {
    static constexpr std::string_view kind_name = "Identifier";
    std::string name;
    static auto fields(auto& self) { return std::tie(self.name); }
};

struct PeekSlice {
    static constexpr std::string_view kind_name = "PeekSlice";
    std::int32_t start;
    std::optional<std::int32_t> end;
    static auto fields(auto& self) { return std::tie(self.start, self.end); }
};

struct SkipUntil {
    static constexpr std::string_view kind_name = "SkipUntil";
    std::vector<std::string> strings;
    static auto fields(auto& self) { return std::tie(self.strings); }
};

template <class Node>
struct PositivePredicate {
    static constexpr std::string_view kind_name = "PositivePredicate";
    std::unique_ptr<Node> inner;
    static auto fields(auto& self) { return std::tie(self.inner); }
};

template <class Node>
struct NegativePredicate {
    static constexpr std::string_view kind_name = "NegativePredicate";
    std::unique_ptr<Node> inner;
    static auto fields(auto& self) { return std::tie(self.inner); }
};

template <class Node>
struct Sequence {
    static constexpr std::string_view kind_name = "Sequence";
    std::unique_ptr<Node> lhs;
    std::unique_ptr<Node> rhs;
    static auto fields(auto& self) { return std::tie(self.lhs, self.rhs); }
};

template <class Node>
struct Choice {
    static constexpr std::string_view kind_name = "Choice";
    std::unique_ptr<Node> lhs;
    std::unique_ptr<Node> rhs;
    static auto fields(auto& self) { return std::tie(self.lhs, self.rhs); }
};

template <class Node>
struct Optional {
    static constexpr std::string_view kind_name = "Optional";
    std::unique_ptr<Node> inner;
    static auto fields(auto& self) { return std::tie(self.inner); }
};

template <class Node>
struct Repeat {
    static constexpr std::string_view kind_name = "Repeat";
    std::unique_ptr<Node> inner;
    static auto fields(auto& self) { return std::tie(self.inner); }
};

template <class Node>
struct RepeatOnce {
    static constexpr std::string_view kind_name = "RepeatOnce";
    std::unique_ptr<Node> inner;
    static auto fields(auto& self) { return std::tie(self.inner); }
};

template <class Node>
struct RepeatExact {
    static constexpr std::string_view kind_name = "RepeatExact";
    std::unique_ptr<Node> inner;
    std::uint32_t count;
    static auto fields(auto& self) { return std::tie(self.inner, self.count); }
};

template <class Node>
struct RepeatMin {
    static constexpr std::string_view kind_name = "RepeatMin";
    std::unique_ptr<Node> inner;
    std::uint32_t count;
    static auto fields(auto& self) { return std::tie(self.inner, self.count); }
};

template <class Node>
struct RepeatMax {
    static constexpr std::string_view kind_name = "RepeatMax";
    std::unique_ptr<Node> inner;
    std::uint32_t count;
    static auto fields(auto& self) { return std::tie(self.inner, self.count); }
};

template <class Node>
struct RepeatMinMax {
    static constexpr std::string_view kind_name = "RepeatMinMax";
    std::unique_ptr<Node> inner;
    std::uint32_t min;
    std::uint32_t max;
    static auto fields(auto& self) { return std::tie(self.inner, self.min, self.max); }
};

template <class Node>
struct Push {
    static constexpr std::string_view kind_name = "Push";
    std::unique_ptr<Node> inner;
    static auto fields(auto& self) { return std::tie(self.inner); }
};

template <class Node>
struct RestoreOnErr {
    static constexpr std::string_view kind_name = "RestoreOnErr";
    std::unique_ptr<Node> inner;
    static auto fields(auto& self) { return std::tie(self.inner); }
};

template <class Field>
inline constexpr bool is_child = false;
template <class Node>
inline constexpr bool is_child<std::unique_ptr<Node>> = true;

template <class Node, class... Args>
std::unique_ptr<Node> box(Args&&... args) {
    return std::make_unique<Node>(std::forward<Args>(args)...);
}

// Calls `f` on every child of `kind`, in payload order (lhs before rhs).
template <class Kind, class F>
void for_each_child(Kind& kind, F&& f) {
    std::apply(
        [&](auto&... field) {
            const auto visit_field = [&](auto& each) {
                if constexpr (is_child<std::remove_cvref_t<decltype(each)>>) f(*each);
            };
            (visit_field(field), ...);
        },
        Kind::fields(kind));
}

// The number of children of a kind: 2 for sequences and choices, 1 for the kinds around one
// expression, 0 for the leaves.
template <class Kind>
inline constexpr std::size_t child_count = []<class... Field>(std::tuple<Field...>*) {
    return (std::size_t{0} + ... + (is_child<std::remove_cvref_t<Field>> ? 1 : 0));
}(static_cast<decltype(Kind::fields(std::declval<Kind&>()))*>(nullptr));

// The places of the children of `kind`, in payload order; const when `kind` is.
template <class Node, class Kind>
auto child_slots(Kind& kind) {
    using Slot = std::conditional_t<std::is_const_v<Kind>, const std::unique_ptr<Node>,
                                    std::unique_ptr<Node>>;
    std::array<Slot*, child_count<std::remove_const_t<Kind>>> slots{};
    std::size_t next = 0;
    std::apply(
        [&](auto&... field) {
            const auto take = [&](auto& each) {
                if constexpr (is_child<std::remove_cvref_t<decltype(each)>>) slots[next++] = &each;
            };
            (take(field), ...);
        },
        std::remove_const_t<Kind>::fields(kind));
    return slots;
}

// Whether `node` is of a kind with children.
template <class Node>
bool has_children(const Node& node) {
    return std::visit([](const auto& kind) { return child_count<std::remove_cvref_t<decltype(kind)>> > 0; },
                      node.kind());
}

// Appends `entry(child)` for each child of `node` to `stack`, the last child first, so that the
// first child is taken off first.
template <class Node, class Stack, class Entry>
void push_children(Node& node, Stack& stack, Entry&& entry) {
    std::visit(
        [&](auto& kind) {
            const auto slots = child_slots<std::remove_const_t<Node>>(kind);
            for (auto child = slots.rbegin(); child != slots.rend(); ++child)
                stack.push_back(entry((*child)->get()));
        },
        node.kind());
}

// The same kind template over another node type: Sequence<A> becomes Sequence<B>; a kind
// without children stays as it is.
template <class Kind, class Node>
struct rebind {
    using type = Kind;
};
template <template <class> class Kind, class From, class Node>
struct rebind<Kind<From>, Node> {
    using type = Kind<Node>;
};

// Builds a `Target` from the fields of `kind`, each passed through `convert`, in payload order.
template <class Target, class Kind, class Convert>
Target convert_fields(Kind& kind, Convert&& convert) {
    return std::apply([&](auto&... field) { return Target{convert(field)...}; },
                      std::remove_const_t<Kind>::fields(kind));
}

// Every walk below keeps a stack of its own instead of recursing: a flat chain of a hundred
// thousand sequence items or alternatives is a tree as deep as it is long.

// The place of the last child of `node`, null for a leaf.
template <class Node>
std::unique_ptr<Node>* last_child_slot(Node& node) {
    return std::visit(
        [](auto& kind) -> std::unique_ptr<Node>* {
            auto slots = child_slots<Node>(kind);
            if constexpr (slots.size() > 0) {
                return slots.back();
            } else {
                return nullptr;
            }
        },
        node.kind());
}

// Destroys the tree below `slot`. A node whose first child has children of its own is turned
// so that this child comes first, with the node hung in the child's last place; any other node
// is destroyed once its last child is taken out, which goes next. Each turn moves a node off
// the left side of the tree for good, so the whole tree goes in linear time, with no memory of
// its own.
template <class Node>
void dismantle(std::unique_ptr<Node> slot) noexcept {
    while (slot) {
        std::unique_ptr<Node>* first = std::visit(
            [](auto& kind) -> std::unique_ptr<Node>* {
                auto slots = child_slots<Node>(kind);
                if constexpr (slots.size() == 2) {
                    return slots.front();
                } else {
                    return nullptr;
                }
            },
            slot->kind());
        if (first != nullptr && *first && has_children(**first)) {
            std::unique_ptr<Node> left = std::move(*first);
            std::unique_ptr<Node>& left_last = *last_child_slot(*left);
            *first = std::move(left_last);
            left_last = std::move(slot);
            slot = std::move(left);
            continue;
        }
        std::unique_ptr<Node>* last = last_child_slot(*slot);
        slot = last != nullptr ? std::move(*last) : nullptr;
    }
}

// The destruction of the children of a node's `kind`, for the destructor of its node type.
template <class Node, class Kind>
void dismantle_children(Kind& kind) noexcept {
    std::visit(
        [](auto& each) {
            for (std::unique_ptr<Node>* child : child_slots<Node>(each))
                if (*child && has_children(**child)) dismantle(std::move(*child));
        },
        kind);
}

// The places of the children of `node`, in payload order; the places after its last child
// are null.
template <class Node>
std::array<std::unique_ptr<Node>*, 2> child_places(Node& node) {
    return std::visit(
        [](auto& kind) {
            std::array<std::unique_ptr<Node>*, 2> places{};
            const auto slots = child_slots<Node>(kind);
            std::copy(slots.begin(), slots.end(), places.begin());
            return places;
        },
        node.kind());
}

// Builds a tree of `Target` nodes from the tree at `root`, parents before their children:
// `make(source node, target kind)` makes each target node from its kind, whose children are
// filled in afterwards and whose other fields are copied from a const source and moved from
// any other.
template <class Target, class Source, class Make>
Target rebuild(Source& root, Make&& make) {
    constexpr bool copies = std::is_const_v<Source>;
    const auto made = [&make](Source& node) {
        return std::visit(
            [&](auto& kind) {
                using Kind = std::remove_cvref_t<decltype(kind)>;
                using TargetKind = typename rebind<Kind, Target>::type;
                return make(node, convert_fields<TargetKind>(kind, [](auto& field) {
                    using Field = std::remove_cvref_t<decltype(field)>;
                    if constexpr (is_child<Field>) {
                        return std::unique_ptr<Target>();
                    } else if constexpr (copies) {
                        return Field(field);
                    } else {
                        return Field(std::move(field));
                    }
                }));
            },
            node.kind());
    };
    struct Step {
        Source* node;
        std::unique_ptr<Target>* place;  // in the target of the node's parent
    };
    WalkStack<Step, 64> pending;
    const auto push_children_of = [&pending](Source& source, Target& target) {
        const auto places = child_places(target);
        std::size_t next = places[1] != nullptr ? 2 : places[0] != nullptr ? 1 : 0;
        push_children(source, pending, [&](Source* child) { return Step{child, places[--next]}; });
    };
    Target result = made(root);
    push_children_of(root, result);
    while (!pending.empty()) {
        const Step step = pending.back();
        pending.pop_back();
        *step.place = box<Target>(made(*step.node));
        push_children_of(*step.node, **step.place);
    }
    return result;
}

// A deep copy of a tree whose node type is made from its kind alone.
template <class Node>
Node clone_node(const Node& node) {
    return rebuild<Node>(node, [](const Node&, auto kind) { return Node(std::move(kind)); });
}

// Whether the non-child fields of two nodes of one kind are equal; their pairs of children go
// to `children`.
template <class Node, class Kind, class Children>
bool same_fields(const Kind& left, const Kind& right, Children&& children) {
    const auto field_equal = [&](const auto& x, const auto& y) {
        if constexpr (is_child<std::remove_cvref_t<decltype(x)>>) {
            children(*x, *y);
            return true;
        } else {
            return x == y;
        }
    };
    return std::apply(
        [&](const auto&... x) {
            return std::apply([&](const auto&... y) { return (field_equal(x, y) && ...); },
                              Kind::fields(right));
        },
        Kind::fields(left));
}

// Structural equality: same kind, then the payload field by field, children alike.
template <class Node>
bool nodes_equal(const Node& a, const Node& b) {
    WalkStack<std::pair<const Node*, const Node*>, 32> pending;
    std::pair<const Node*, const Node*> next{&a, &b};
    for (;;) {
        const Node* const x = next.first;
        const Node* const y = next.second;
        if (x->kind().index() != y->kind().index()) return false;
        const Node* first_left = nullptr;
        const Node* first_right = nullptr;
        const bool same = std::visit(
            [&](const auto& left) {
                using Kind = std::remove_cvref_t<decltype(left)>;
                return same_fields<Node>(left, std::get<Kind>(y->kind()),
                                         [&](const Node& l, const Node& r) {
                                             if (first_left == nullptr) {
                                                 first_left = &l, first_right = &r;
                                             } else {
                                                 pending.push_back({&l, &r});
                                             }
                                         });
            },
            x->kind());
        if (!same) return false;
        if (first_left != nullptr) {
            next = {first_left, first_right};
        } else if (!pending.empty()) {
            next = pending.back();
            pending.pop_back();
        } else {
            return true;
        }
    }
}

// Post-order rewrite: the children first (lhs before rhs), rebuilt in place, then `f` on the
// node. Nodes of the kind `Opaque` go to `f` without their children being walked.
template <class Opaque, class Node, class F>
Node map_bottom_up(Node node, F& f) {
    struct Step {
        Node* node;
        bool children_done;
    };
    WalkStack<Step, 64> steps;
    steps.push_back({&node, false});
    while (!steps.empty()) {
        const Step step = steps.back();
        if (!step.children_done) {
            steps.back().children_done = true;
            bool opaque = false;
            if constexpr (!std::is_void_v<Opaque>) opaque = std::holds_alternative<Opaque>(step.node->kind());
            if (!opaque) push_children(*step.node, steps, [](Node* child) { return Step{child, false}; });
            continue;
        }
        steps.pop_back();
        *step.node = f(std::move(*step.node));
    }
    return node;
}

// Pre-order rewrite: `f` on the node, then the walk goes into the children of what it gave back.
template <class Node, class F>
Node map_top_down(Node node, F& f) {
    Node result = f(std::move(node));
    WalkStack<Node*, 64> pending;
    const auto itself = [](Node* child) { return child; };
    push_children(result, pending, itself);
    while (!pending.empty()) {
        Node* each = pending.back();
        pending.pop_back();
        *each = f(std::move(*each));
        push_children(*each, pending, itself);
    }
    return result;
}

// The value of the tree at `root`, children first: `f(node, children)` gives the value of a node
// from the values of its children, a span in payload order.
template <class Value, class Node, class F>
Value fold_bottom_up(const Node& root, F&& f) {
    struct Step {
        const Node* node;
        bool children_pushed;
    };
    WalkStack<Step, 64> steps;
    steps.push_back({&root, false});
    WalkStack<Value, 32> values;
    while (!steps.empty()) {
        const Step step = steps.back();
        const std::size_t children = std::visit(
            [](const auto& kind) { return child_count<std::remove_cvref_t<decltype(kind)>>; },
            step.node->kind());
        if (!step.children_pushed && children > 0) {
            steps.back().children_pushed = true;
            push_children(*step.node, steps, [](const Node* child) { return Step{child, false}; });
            continue;
        }
        steps.pop_back();
        const std::size_t first = values.size() - children;
        Value value = f(*step.node, std::span<const Value>(values.begin() + first, children));
        values.truncate(first);
        values.push_back(std::move(value));
    }
    return std::move(values.back());
}

// Calls `f` on every node of the tree at `root` in pre-order: a node before its children, the
// whole lhs subtree before the rhs one.
template <class Node, class F>
void for_each_top_down(const Node& root, F&& f) {
    WalkStack<const Node*, 64> pending;
    pending.push_back(&root);
    while (!pending.empty()) {
        const Node& node = *pending.back();
        pending.pop_back();
        f(node);
        push_children(node, pending, [](const Node* child) { return child; });
    }
}

// Appends `text` between double quotes, with quotes, backslashes and control characters escaped.
void append_quoted(std::string& out, std::string_view text);

// Appends a field other than a child in the text form: strings quoted, lists in brackets, an
// absent optional as `None`.
template <class Field>
void append_field(std::string& out, const Field& field) {
    if constexpr (std::is_same_v<Field, std::string>) {
        append_quoted(out, field);
    } else if constexpr (std::is_same_v<Field, std::vector<std::string>>) {
        out += '[';
        for (std::size_t i = 0; i < field.size(); ++i) {
            if (i > 0) out += ", ";
            append_quoted(out, field[i]);
        }
        out += ']';
    } else if constexpr (std::is_same_v<Field, std::optional<std::int32_t>>) {
        out += field ? std::to_string(*field) : "None";
    } else {
        out += std::to_string(field);
    }
}

// Appends the compact text form of `node`: `Kind(field, ...)`. What follows a child (its
// separator, the fields after it, the closing parenthesis) waits on the stack until the
// child's text is written.
template <class Node>
void append_text(std::string& out, const Node& node) {
    using Piece = std::variant<const Node*, std::string>;
    std::vector<Piece> pending{&node};
    std::vector<Piece> pieces;  // of one node: each child, then the text after it
    while (!pending.empty()) {
        Piece next = std::move(pending.back());
        pending.pop_back();
        if (const auto* text = std::get_if<std::string>(&next)) {
            out += *text;
            continue;
        }
        pieces.clear();
        std::visit(
            [&](const auto& kind) {
                using Kind = std::remove_cvref_t<decltype(kind)>;
                out += Kind::kind_name;
                out += '(';
                const auto text = [&]() -> std::string& {
                    return pieces.empty() ? out : std::get<std::string>(pieces.back());
                };
                bool first = true;
                const auto add = [&](const auto& field) {
                    if (!first) text() += ", ";
                    first = false;
                    if constexpr (is_child<std::remove_cvref_t<decltype(field)>>) {
                        pieces.emplace_back(field.get());
                        pieces.emplace_back(std::string());
                    } else {
                        append_field(text(), field);
                    }
                };
                std::apply([&](const auto&... field) { (add(field), ...); }, Kind::fields(kind));
                text() += ')';
            },
            std::get<const Node*>(next)->kind());
        for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece)
            pending.push_back(std::move(*piece));
    }
}

// The class of a tree's node type `Derived`, whose kinds are `Kinds` in their fixed order (the
// index of a kind is its number): a tree that owns its children, moved from pass to pass and
// copied only through `clone()`.
template <class Derived, class... Kinds>
class NodeBase {
public:
    using Kind = std::variant<Kinds...>;

    template <class K>
        requires std::constructible_from<Kind, K&&>
    explicit NodeBase(K kind) : kind_(std::move(kind)) {}

    NodeBase(NodeBase&&) noexcept = default;
    NodeBase& operator=(NodeBase&&) noexcept = default;
    NodeBase(const NodeBase&) = delete;
    NodeBase& operator=(const NodeBase&) = delete;
    ~NodeBase() { dismantle_children<Derived>(kind_); }

    const Kind& kind() const noexcept { return kind_; }
    Kind& kind() noexcept { return kind_; }

    template <class K>
    bool is() const noexcept {
        return std::holds_alternative<K>(kind_);
    }
    template <class K>
    K* get_if() noexcept {
        return std::get_if<K>(&kind_);
    }
    template <class K>
    const K* get_if() const noexcept {
        return std::get_if<K>(&kind_);
    }

    // A deep copy: every string, list and child is copied, left child before right.
    Derived clone() const { return clone_node(derived()); }

    // Structural equality: the same kinds with equal payloads, recursively.
    friend bool operator==(const Derived& a, const Derived& b) { return nodes_equal(a, b); }

    // The compact text form, e.g. `Sequence(Literal("a"), Repeat(Identifier("b")))`.
    std::string to_string() const {
        std::string out;
        append_text(out, derived());
        return out;
    }
    friend std::ostream& operator<<(std::ostream& out, const Derived& node) {
        return out << node.to_string();
    }

private:
    const Derived& derived() const noexcept { return static_cast<const Derived&>(*this); }

    Kind kind_;
};

}  // namespace torv_meta::tree
