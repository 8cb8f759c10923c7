/*
 * Checks the Rust code generated for grammar expressions in atomic and non-atomic rules. A table
 * pairs each expression tree with its code, and two tests walk it: one compares the generated
 * tokens, the other compares the size computed beforehand with the slots really filled. The
 * remaining tests cover a range without a bound, sizes beyond the integer range, and chains of a
 * hundred thousand items.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <rust_syntax/printer.hpp>
#include <torv_generator/generator.hpp>

#include "expect_panic.hpp"
#include "expr_code.hpp"
#include "generated_code.hpp"
#include "grammar_trees.hpp"

namespace torv_generator::generator {
namespace {

using namespace torv_meta::trees;
using testing::same_code;

// `expr` is moved into the generator by the tests, so each row can be used once; `atomic` selects
// the generator.
struct Case {
    OptimizedExpr expr;
    bool atomic;
    std::string code;
};

// Stands between the items of a non-atomic sequence and is absent from atomic ones.
const std::string skip = ".and_then(|state| { super::hidden::skip(state) })";

// Builds fresh rows on each call, because the tests consume the trees.
std::vector<Case> cases() {
    std::vector<Case> rows;
    const auto row = [&](OptimizedExpr expr, bool atomic, std::string code) {
        rows.push_back({std::move(expr), atomic, std::move(code)});
    };
    // For expressions whose code is the same in both kinds of rule; the tree is cloned for the
    // first row and moved into the second.
    const auto both = [&](Expr expr, const std::string& code) {
        row(optimized(expr.clone()), false, code);
        row(optimized(std::move(expr)), true, code);
    };
    // The argument holds a real quote, backslash and newline, while the raw string shows the
    // escapes they need inside a Rust literal.
    both(lit("q\"b\\s\nl"), R"(state.match_string("q\"b\\s\nl"))");
    both(insens("Ab"), R"(state.match_insensitive("Ab"))");
    both(range("a", "z"), "state.match_range('a'..'z')");
    both(range("\n", "\x7f"), R"(state.match_range('\n'..'\u{7f}'))");
    both(id("ANY"), "self::r#ANY(state)");
    both(id("type"), "self::r#type(state)");
    both(peek(0, std::nullopt),
         "state.stack_match_peek_slice(0i32, ::std::option::Option::None, ::torv::MatchDir::BottomToTop)");
    // A negative end reaches the runtime as it is, `-1i32`; a missing end becomes `None`.
    both(peek(1, -1),
         "state.stack_match_peek_slice(1i32, ::std::option::Option::Some(-1i32), ::torv::MatchDir::BottomToTop)");
    both(pos(id("a")), "state.lookahead(true, |state| { self::r#a(state) })");
    both(neg(id("a")), "state.lookahead(false, |state| { self::r#a(state) })");
    both(skip_until({"a", "b"}), R"(let strings = ["a", "b"]; state.skip_until(&strings))");
    both(opt(id("a")), "state.optional(|state| { self::r#a(state) })");
    // A right-nested chain is one sequence or choice; a left child or another kind nested in
    // the chain has code of its own.
    row(optimized(seq(lit("a"), seq(id("b"), lit("c")))), false,
        R"(state.sequence(|state| { state.match_string("a"))" + skip + R"(.and_then(|state| { self::r#b(state) }))" +
            skip + R"(.and_then(|state| { state.match_string("c") }) }))");
    row(optimized(seq(lit("a"), seq(id("b"), lit("c")))), true,
        R"(state.sequence(|state| { state.match_string("a").and_then(|state| { self::r#b(state) }))"
        R"(.and_then(|state| { state.match_string("c") }) }))");
    both(choice(lit("a"), choice(id("b"), lit("c"))),
         R"(state.match_string("a").or_else(|state| { self::r#b(state) }).or_else(|state| { state.match_string("c") }))");
    row(optimized(seq(seq(id("a"), id("b")), id("c"))), false,
        "state.sequence(|state| { state.sequence(|state| { self::r#a(state)" + skip +
            ".and_then(|state| { self::r#b(state) }) })" + skip + ".and_then(|state| { self::r#c(state) }) })");
    row(optimized(seq(id("a"), choice(id("b"), seq(id("c"), id("d"))))), true,
        "state.sequence(|state| { self::r#a(state).and_then(|state| { self::r#b(state).or_else(|state| { "
        "state.sequence(|state| { self::r#c(state).and_then(|state| { self::r#d(state) }) }) }) }) })");
    row(optimized(choice(seq(id("a"), id("b")), id("c"))), true,
        "state.sequence(|state| { self::r#a(state).and_then(|state| { self::r#b(state) }) })"
        ".or_else(|state| { self::r#c(state) })");
    // Non-atomic: the item once without a skip before it, then repeated after skips.
    row(optimized(rep(id("a"))), false,
        "state.sequence(|state| { state.optional(|state| { self::r#a(state).and_then(|state| { state.repeat(|state| { "
        "state.sequence(|state| { super::hidden::skip(state).and_then(|state| { self::r#a(state) }) }) }) }) }) })");
    row(optimized(rep(id("a"))), true, "state.repeat(|state| { self::r#a(state) })");
    both(push(id("a")), "state.stack_push(|state| self::r#a(state))");
    row(restore(optimized(choice(id("a"), id("b")))), false,
        "state.restore_on_err(|state| self::r#a(state).or_else(|state| { self::r#b(state) }))");
    // Code that begins with a statement gets braces under a push and a restore-on-error.
    both(push(skip_until({"a"})), R"(state.stack_push(|state| { let strings = ["a"]; state.skip_until(&strings) }))");
    // The code of a choice starts with that of its first alternative, here a `let`, so the braces
    // go around the whole choice.
    row(restore(optimized(choice(skip_until({"a"}), id("b")))), true,
        R"(state.restore_on_err(|state| { let strings = ["a"]; state.skip_until(&strings))"
        R"(.or_else(|state| { self::r#b(state) }) }))");
    // Here the `let` sits inside the braces of the `or_else` closure, so the outer closure begins
    // with an expression and needs none.
    row(restore(optimized(choice(id("b"), skip_until({"a"})))), true,
        R"(state.restore_on_err(|state| self::r#b(state).or_else(|state| { let strings = ["a"]; state.skip_until(&strings) })))");
    row(optimized(push(opt(skip_until({"a"})))), true,
        R"(state.stack_push(|state| state.optional(|state| { let strings = ["a"]; state.skip_until(&strings) })))");
    return rows;
}

TEST(ExprCode, EveryKindInBothGenerators) {
    for (Case& c : cases()) {
        // The text for the failure message has to be taken before the tree is moved away.
        const std::string tree = c.expr.to_string();
        const TokenStream code = c.atomic ? generate_expr_atomic(std::move(c.expr)) : generate_expr(std::move(c.expr));
        EXPECT_TRUE(same_code(code, c.code)) << tree << (c.atomic ? " (atomic)" : "");
    }
}

TEST(ExprCode, SizeIsKnownBeforeTheCodeIsBuilt) {
    for (Case& c : cases()) {
        // The size must be asked for while the tree is still whole, since `write_expr` consumes
        // it.
        const std::size_t slots = expr_code_slots(c.expr, c.atomic);
        const std::string tree = c.expr.to_string();
        TokenStream code;
        write_expr(code, std::move(c.expr), c.atomic);
        EXPECT_EQ(slots, code.slot_count()) << tree << (c.atomic ? " (atomic)" : "");
    }
    // Repetitions nested in one another double the code in non-atomic rules; the size is
    // known without building it, and stands for anything beyond its range.
    Expr nested = lit("a");
    // Non-atomic code holds a repeated item twice, so 300 levels multiply the innermost code by
    // 2^300, far past `std::size_t`; the count must stop at the maximum instead of wrapping to a
    // small number. Atomic code holds the item once, so its size grows by a constant amount per
    // level.
    for (int level = 0; level < 300; ++level) nested = rep(seq(lit("b"), std::move(nested)));
    const OptimizedExpr deep = optimized(std::move(nested));
    EXPECT_EQ(expr_code_slots(deep, false), std::numeric_limits<std::size_t>::max());
    EXPECT_LT(expr_code_slots(deep, true), 100000u);
}

TEST(ExprCode, ARangeBoundWithoutACharacterIsAnInternalError) {
    EXPECT_PANIC(generate_expr(optimized(range("", "z"))),
                 "internal error: entered unreachable code: a character range bound without a character");
}

// A right-nested chain of `count` items `a`, built and handed over without recursion.
template <class Link>
OptimizedExpr chain(std::size_t count) {
    // Starts with the last item and puts one more in front on each pass, so the loop runs `count -
    // 1` times; `count` must be at least 1.
    OptimizedExpr rest = optimized(id("a"));
    for (std::size_t i = 1; i < count; ++i) {
        rest = OptimizedExpr(Link{std::make_unique<OptimizedExpr>(optimized(id("a"))),
                                  std::make_unique<OptimizedExpr>(std::move(rest))});
    }
    return rest;
}

TEST(ExprCode, FlatChainsOfAHundredThousandItems) {
    constexpr std::size_t items = 100000;
    // One `state.sequence(..)` whose closure holds the first item and a skip and an item for each
    // further one: `self::r#a(state)` is 5 trees, each `.and_then(..)` 3.
    OptimizedExpr sequence = chain<OptimizedExpr::Sequence>(items);
    const std::size_t sequence_slots = expr_code_slots(sequence, false);
    const TokenStream sequence_code = generate_expr(std::move(sequence));
    EXPECT_EQ(sequence_code.slot_count(), sequence_slots);
    EXPECT_LT(sequence_slots, MAX_CODE_SLOTS / 2);
    // The trees are `state`, `.`, `sequence` and the parenthesised argument, so index 3 is the
    // argument. Inside it, `|`, `state` and `|` come before the braces, so index 3 is the
    // closure's body.
    const rust_syntax::TokenTreeView closure = *std::next(sequence_code.begin(), 3);
    const rust_syntax::TokenTreeView body = *std::next(closure.stream().begin(), 3);
    // Each further item adds a skip and an item, two calls of 3 trees. Three items would give 5 +
    // 6 * 2 = 17 trees; a hundred thousand give 599,999.
    EXPECT_EQ(body.stream().size(), 5 + 6 * (items - 1));

    OptimizedExpr alternatives = chain<OptimizedExpr::Choice>(items);
    const std::size_t choice_slots = expr_code_slots(alternatives, false);
    const TokenStream choice_code = generate_expr(std::move(alternatives));
    EXPECT_EQ(choice_code.slot_count(), choice_slots);
    EXPECT_LT(choice_slots, MAX_CODE_SLOTS / 4);
    // A choice has no enclosing call and no skips, so its trees lie at the top level: 5 for the
    // first item and 3 for each `.or_else(..)`, 300,002 in all.
    EXPECT_EQ(choice_code.size(), 5 + 3 * (items - 1));
    EXPECT_FALSE(rust_syntax::print(choice_code).empty());
}

}  // namespace
}  // namespace torv_generator::generator
