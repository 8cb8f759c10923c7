/*
 * Builds grammar expression trees by hand for tests and checks what a transform makes of them. The
 * short functions wrap the Expr factories and nest into one expression; Table pairs such trees
 * with expected texts and runs a transform over them. The last functions give OptimizedExpr trees,
 * either through the optimizer's own conversion or by assembling the nodes directly.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <torv_meta/ast.hpp>
#include <torv_meta/optimizer.hpp>

// One-line builders of grammar trees and tables of (input tree, expected text) rows.
namespace torv_meta::trees {

using ast::Expr;

inline Expr lit(std::string text) { return Expr::literal(std::move(text)); }
inline Expr insens(std::string text) { return Expr::insensitive_literal(std::move(text)); }
inline Expr range(std::string start, std::string end) {
    return Expr::range(std::move(start), std::move(end));
}
inline Expr id(std::string name) { return Expr::identifier(std::move(name)); }
inline Expr peek(std::int32_t start, std::optional<std::int32_t> end) {
    return Expr::peek_slice(start, end);
}
inline Expr pos(Expr inner) { return Expr::positive_predicate(std::move(inner)); }
inline Expr neg(Expr inner) { return Expr::negative_predicate(std::move(inner)); }
// Takes two operands, as choice does, so a longer chain is nested by the caller: seq(a, seq(b, c))
// and seq(seq(a, b), c) are different trees.
inline Expr seq(Expr lhs, Expr rhs) { return Expr::sequence(std::move(lhs), std::move(rhs)); }
inline Expr choice(Expr lhs, Expr rhs) { return Expr::choice(std::move(lhs), std::move(rhs)); }
inline Expr opt(Expr inner) { return Expr::optional(std::move(inner)); }
inline Expr rep(Expr inner) { return Expr::repeat(std::move(inner)); }
inline Expr rep1(Expr inner) { return Expr::repeat_once(std::move(inner)); }
inline Expr exact(Expr inner, std::uint32_t count) {
    return Expr::repeat_exact(std::move(inner), count);
}
inline Expr at_least(Expr inner, std::uint32_t count) {
    return Expr::repeat_min(std::move(inner), count);
}
inline Expr at_most(Expr inner, std::uint32_t count) {
    return Expr::repeat_max(std::move(inner), count);
}
inline Expr between(Expr inner, std::uint32_t min, std::uint32_t max) {
    return Expr::repeat_min_max(std::move(inner), min, max);
}
// A single node that holds the strings, where skip_pattern spells the loop out as a repetition
// over a sequence.
inline Expr skip_until(std::vector<std::string> strings) {
    return Expr::skip_until(std::move(strings));
}
inline Expr push(Expr inner) { return Expr::push(std::move(inner)); }

// `(!x ~ ANY)*`
inline Expr skip_pattern(Expr x) { return rep(seq(neg(std::move(x)), id("ANY"))); }

// Rows of (input tree, expected text), added one per call: `table(input, "text")(...)`.
class Table {
public:
    Table& operator()(Expr input, std::string expected) {
        rows_.push_back({std::move(input), std::move(expected)});
        return *this;
    }

    // Expects the text of `transform(input)` of every row to be the row's text.
    template <class Transform>
    void expect(Transform transform) {
        // The trees are moved out of the rows, so a table serves one call of expect. A mismatch
        // does not stop the loop, and later rows are still checked.
        for (Row& row : rows_) {
            // Taken before the move below, because the failure message needs the text after the
            // transform has consumed the tree.
            const std::string input = row.input.to_string();
            EXPECT_EQ(transform(std::move(row.input)), row.expected) << "input: " << input;
        }
    }

private:
    struct Row {
        Expr input;
        std::string expected;
    };
    std::vector<Row> rows_;
};

using optimizer::OptimizedExpr;

// The optimized form of a tree without one-or-more or counted repetitions.
inline OptimizedExpr optimized(Expr expr) {
    // The conversion works on whole rules, so the tree travels as the body of a throwaway rule and
    // only the converted body is kept.
    return optimizer::rule_to_optimized_rule(ast::Rule{"r", ast::RuleType::Normal, std::move(expr)})
        .expr;
}
inline OptimizedExpr restore(OptimizedExpr inner) {
    return OptimizedExpr(OptimizedExpr::RestoreOnErr{tree::box<OptimizedExpr>(std::move(inner))});
}

inline OptimizedExpr optimized_sequence(OptimizedExpr lhs, OptimizedExpr rhs) {
    return OptimizedExpr(OptimizedExpr::Sequence{tree::box<OptimizedExpr>(std::move(lhs)),
                                                 tree::box<OptimizedExpr>(std::move(rhs))});
}

}  // namespace torv_meta::trees
