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

    // A deep copy of the whole subtree.
    ParserNode clone() const { return ParserNode{parser::clone(expr), span}; }

    // Calls `f` (from `const ParserNode&` to an optional value) on every node in pre-order, the
    // whole `lhs` subtree before the `rhs` one, and returns the values it gave, in that order.
    template <class F>
    auto filter_map_top_down(F&& f) const {
        using Found = std::invoke_result_t<F&, const ParserNode&>;
        std::vector<typename Found::value_type> found;
        filter_internal(*this, f, found);
        return found;
    }

private:
    template <class F, class Found>
    static void filter_internal(const ParserNode& node, F& f, std::vector<Found>& found) {
        if (auto item = f(node)) found.push_back(std::move(*item));
        std::visit(
            [&](const auto& kind) {
                tree::for_each_child(
                    kind, [&](const ParserNode& child) { filter_internal(child, f, found); });
            },
            node.expr);
    }
};

inline ParserExpr clone(const ParserExpr& expr) {
    return std::visit([](const auto& kind) { return ParserExpr(tree::clone_kind(kind)); }, expr);
}

// One grammar rule as written: its name with the span of the name, its modifier, its body.
struct ParserRule {
    std::string name;
    torv::Span span;
    ast::RuleType rule_type;
    ParserNode node;
};

}  // namespace torv_meta::parser
