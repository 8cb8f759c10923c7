#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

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

// The same kind template over another node type: Sequence<A> becomes Sequence<B>.
template <class Kind, class Node>
struct rebind;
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

// A deep copy of one kind: strings and lists copied, children cloned left to right.
template <class Kind>
Kind clone_kind(const Kind& kind) {
    return convert_fields<Kind>(kind, [](const auto& field) {
        using Field = std::remove_cvref_t<decltype(field)>;
        if constexpr (is_child<Field>) {
            return box<typename Field::element_type>(field->clone());
        } else {
            return field;
        }
    });
}

template <class Node>
Node clone_node(const Node& node) {
    return std::visit([](const auto& kind) { return Node(clone_kind(kind)); }, node.kind());
}

// Structural equality: same kind, then the payload field by field, children recursively.
template <class Node>
bool nodes_equal(const Node& a, const Node& b) {
    if (a.kind().index() != b.kind().index()) return false;
    return std::visit(
        [&](const auto& left) {
            using Kind = std::remove_cvref_t<decltype(left)>;
            const auto& right = std::get<Kind>(b.kind());
            const auto field_equal = [](const auto& x, const auto& y) {
                if constexpr (is_child<std::remove_cvref_t<decltype(x)>>) {
                    return nodes_equal(*x, *y);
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
        },
        a.kind());
}

// Post-order rewrite: the children first (lhs before rhs), rebuilt in place, then `f` on the
// node. Nodes of the kind `Opaque` go to `f` without their children being walked.
template <class Opaque, class Node, class F>
Node map_bottom_up(Node node, F& f) {
    std::visit(
        [&](auto& kind) {
            if constexpr (!std::is_same_v<std::remove_cvref_t<decltype(kind)>, Opaque>) {
                for_each_child(
                    kind, [&](Node& child) { child = map_bottom_up<Opaque>(std::move(child), f); });
            }
        },
        node.kind());
    return f(std::move(node));
}

// Pre-order rewrite: `f` on the node, then the walk goes into the children of what it gave back.
template <class Node, class F>
Node map_top_down(Node node, F& f) {
    Node result = f(std::move(node));
    std::visit(
        [&](auto& kind) {
            for_each_child(kind, [&](Node& child) { child = map_top_down(std::move(child), f); });
        },
        result.kind());
    return result;
}

// Appends `text` between double quotes, with quotes, backslashes and control characters escaped.
void append_quoted(std::string& out, std::string_view text);

// Appends the compact text form of `node`: `Kind(field, ...)`, strings quoted, lists in
// brackets, an absent optional as `None`.
template <class Node>
void append_text(std::string& out, const Node& node) {
    std::visit(
        [&](const auto& kind) {
            using Kind = std::remove_cvref_t<decltype(kind)>;
            out += Kind::kind_name;
            out += '(';
            bool first = true;
            const auto append_field = [&](const auto& field) {
                using Field = std::remove_cvref_t<decltype(field)>;
                if (!first) out += ", ";
                first = false;
                if constexpr (is_child<Field>) {
                    append_text(out, *field);
                } else if constexpr (std::is_same_v<Field, std::string>) {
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
            };
            std::apply([&](const auto&... field) { (append_field(field), ...); },
                       Kind::fields(kind));
            out += ')';
        },
        node.kind());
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
    ~NodeBase() = default;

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
