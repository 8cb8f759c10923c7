#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <torv/span.hpp>
#include <torv_meta/ast.hpp>
#include <torv_meta/tree.hpp>

// The rule reader's trees: the grammar as written, every node with the span of grammar text it
// was read from. Spans borrow the grammar text, so a tree lives no longer than that text.
namespace torv_meta::parser {

struct ParserNode;

// The kinds in their fixed order: the index of a kind is its number.
using ParserExpr =
    std::variant<tree::Literal, tree::InsensitiveLiteral, tree::Range, tree::Identifier,
                 tree::PeekSlice, tree::PositivePredicate<ParserNode>,
                 tree::NegativePredicate<ParserNode>, tree::Sequence<ParserNode>,
                 tree::Choice<ParserNode>, tree::Optional<ParserNode>, tree::Repeat<ParserNode>,
                 tree::RepeatOnce<ParserNode>, tree::RepeatExact<ParserNode>,
                 tree::RepeatMin<ParserNode>, tree::RepeatMax<ParserNode>,
                 tree::RepeatMinMax<ParserNode>, tree::Push<ParserNode>>;

// A deep copy: strings, numbers, spans and every child.
ParserExpr clone(const ParserExpr& expr);

struct ParserNode {
    ParserExpr expr;
    torv::Span span;

    ParserNode(ParserExpr node_expr, const torv::Span& node_span)
        : expr(std::move(node_expr)), span(node_span) {}
    ParserNode(ParserNode&&) noexcept = default;
    ParserNode& operator=(ParserNode&&) noexcept = default;
    ~ParserNode() { tree::dismantle_children<ParserNode>(expr); }

    // The expression, under the name that the generic tree walks use.
    const ParserExpr& kind() const noexcept { return expr; }
    ParserExpr& kind() noexcept { return expr; }

    // A deep copy of the whole subtree.
    ParserNode clone() const {
        return tree::rebuild<ParserNode>(*this, [](const ParserNode& node, auto kind) {
            return ParserNode(std::move(kind), node.span);
        });
    }

    // Calls `f` (from `const ParserNode&` to an optional value) on every node in pre-order, the
    // whole `lhs` subtree before the `rhs` one, and returns the values it gave, in that order.
    template <class F>
    auto filter_map_top_down(F&& f) const {
        using Found = std::invoke_result_t<F&, const ParserNode&>;
        std::vector<typename Found::value_type> found;
        tree::for_each_top_down(*this, [&](const ParserNode& node) {
            if (auto item = f(node)) found.push_back(std::move(*item));
        });
        return found;
    }
};

inline ParserExpr clone(const ParserExpr& expr) {
    return std::visit(
        [](const auto& kind) {
            using Kind = std::remove_cvref_t<decltype(kind)>;
            return ParserExpr(tree::convert_fields<Kind>(kind, [](const auto& field) {
                using Field = std::remove_cvref_t<decltype(field)>;
                if constexpr (tree::is_child<Field>) {
                    return tree::box<ParserNode>(field->clone());
                } else {
                    return field;
                }
            }));
        },
        expr);
}

// One grammar rule as written: its name with the span of the name, its modifier, its body.
struct ParserRule {
    std::string name;
    torv::Span span;
    ast::RuleType rule_type;
    ParserNode node;
};

}  // namespace torv_meta::parser
