/*
 * Builds small expression trees with the helpers from `trees` and checks their text form, kind
 * numbers, deep copies, structural equality and the two mapping walks. Most checks compare
 * `to_string()` output or whole trees, so the text and equality tests underpin the walk tests. The
 * walks consume the tree they are called on and return a new one, which is why trees are rebuilt
 * or cloned before being compared. The last test repeats these operations on chains of 100000
 * items to show that depth does not exhaust the stack.
 */
#include <torv_meta/ast.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grammar_trees.hpp"

namespace torv_meta::ast {
namespace {

using namespace trees;

std::string text(Expr expr) { return expr.to_string(); }

TEST(Expr, TextFormOfEveryKind) {
    Table()
        (lit("a\"\\\n\t\x01" "é"), R"(Literal("a\"\\\n\t\u{1}é"))")
        (insens("Ab"), R"(InsensitiveLiteral("Ab"))")
        (range("a", "z"), R"(Range("a", "z"))")
        (id("rule"), R"(Identifier("rule"))")
        (peek(-1, std::nullopt), "PeekSlice(-1, None)")
        (peek(0, -2), "PeekSlice(0, -2)")
        (pos(id("a")), R"(PositivePredicate(Identifier("a")))")
        (neg(id("a")), R"(NegativePredicate(Identifier("a")))")
        (seq(lit("a"), rep(id("b"))), R"(Sequence(Literal("a"), Repeat(Identifier("b"))))")
        (choice(id("a"), opt(id("b"))), R"(Choice(Identifier("a"), Optional(Identifier("b"))))")
        (rep1(id("a")), R"(RepeatOnce(Identifier("a")))")
        (exact(id("a"), 4294967295u), R"(RepeatExact(Identifier("a"), 4294967295))")
        (at_least(id("a"), 0), R"(RepeatMin(Identifier("a"), 0))")
        (at_most(id("a"), 2), R"(RepeatMax(Identifier("a"), 2))")
        (between(id("a"), 5, 2), R"(RepeatMinMax(Identifier("a"), 5, 2))")
        (skip_until({"*/", "\""}), R"(SkipUntil(["*/", "\""]))")
        (skip_until({}), "SkipUntil([])")
        (push(lit("x")), R"(Push(Literal("x")))")
        .expect(text);
}

// The index is the position of the alternative in the variant behind `kind()`. Inserting or
// reordering an alternative shifts the ones after it, and the checks at 4, 15, 16 and 17 then
// fail.
TEST(Expr, KindNumbersFollowTheFixedOrder) {
    EXPECT_EQ(lit("a").kind().index(), 0u);
    EXPECT_EQ(peek(0, std::nullopt).kind().index(), 4u);
    EXPECT_EQ(between(id("a"), 1, 2).kind().index(), 15u);
    EXPECT_EQ(skip_until({"a"}).kind().index(), 16u);
    EXPECT_EQ(push(lit("x")).kind().index(), 17u);
    EXPECT_EQ(sizeof(RuleType), 1u);
    EXPECT_EQ(static_cast<int>(RuleType::NonAtomic), 4);
}

// Every kind with children, nested, so that copies and walks reach all of them.
Expr every_kind() {
    // The tree has 21 nodes: four Sequences and one node of each of 17 other kinds.
    // `Walks.ReachEveryNodeOnceAndKeepCounts` relies on that number, on `Literal("a")` being the
    // leftmost leaf and on the SkipUntil being the last node, so a change of shape here must be
    // carried over there.
    return seq(choice(pos(lit("a")), neg(insens("b"))),
               seq(opt(rep(rep1(range("0", "9")))),
                   seq(exact(at_least(id("c"), 0), 2),
                       seq(at_most(between(peek(1, -1), 1, 3), 2),
                           push(skip_until({"x", "y"}))))));
}

TEST(Expr, CloneIsADeepCopy) {
    const Expr original = every_kind();
    Expr copy = original.clone();
    EXPECT_EQ(copy, original);
    EXPECT_EQ(copy.to_string(), original.to_string());

    // Changing a leaf of the copy leaves the original alone.
    auto& sequence = std::get<Expr::Sequence>(copy.kind());
    auto& first = std::get<Expr::Choice>(sequence.lhs->kind());
    std::get<Expr::Literal>(std::get<Expr::PositivePredicate>(first.lhs->kind()).inner->kind())
        .text = "changed";
    EXPECT_NE(copy, original);
    // Compared with a freshly built tree, because the copy has already been changed and cannot
    // show whether the original was too.
    EXPECT_EQ(original, every_kind());
}

TEST(Expr, EqualityIsStructural) {
    struct Pair {
        Expr a;
        Expr b;
        bool equal;
    };
    std::vector<Pair> pairs;
    const auto add = [&](Expr a, Expr b, bool equal) {
        pairs.push_back({std::move(a), std::move(b), equal});
    };
    add(lit("a"), lit("a"), true);
    add(lit("a"), lit("b"), false);
    // The same text under another kind must differ, so the kind takes part in the comparison and
    // not only the fields.
    add(lit("a"), insens("a"), false);
    add(lit("a"), id("a"), false);
    add(range("a", "z"), range("a", "y"), false);
    add(peek(0, std::nullopt), peek(0, std::nullopt), true);
    // An absent end is not the same as an end of 0.
    add(peek(0, std::nullopt), peek(0, 0), false);
    add(peek(0, 1), peek(1, 1), false);
    add(between(id("x"), 1, 2), between(id("x"), 2, 1), false);
    add(exact(id("x"), 2), at_least(id("x"), 2), false);
    add(at_most(id("x"), 2), at_most(id("x"), 3), false);
    add(skip_until({"a", "b"}), skip_until({"b", "a"}), false);
    // One list is a prefix of the other, so comparing only the strings they share would wrongly
    // find them equal.
    add(skip_until({"a"}), skip_until({"a", "b"}), false);
    add(skip_until({"a", "b"}), skip_until({"a", "b"}), true);
    add(seq(id("a"), id("b")), choice(id("a"), id("b")), false);
    add(seq(id("a"), id("b")), seq(id("b"), id("a")), false);
    // Both sides hold a, b, c in that order, but grouping counts: equality does not flatten
    // chains.
    add(seq(id("a"), seq(id("b"), id("c"))), seq(seq(id("a"), id("b")), id("c")), false);
    add(every_kind(), every_kind(), true);
    add(push(id("a")), pos(id("a")), false);
    for (const Pair& pair : pairs) {
        EXPECT_EQ(pair.a == pair.b, pair.equal) << pair.a << " vs " << pair.b;
        // Asked in both directions, so a comparison that looks only at what its left side holds is
        // caught.
        EXPECT_EQ(pair.b == pair.a, pair.equal) << pair.b << " vs " << pair.a;
    }
}

// Records the text of every node that it is called on.
struct Recorder {
    std::vector<std::string> calls;
    // Declaring the copy constructor, even as deleted, suppresses the implicit default
    // constructor, so it has to be asked for.
    Recorder() = default;
    Recorder(const Recorder&) = delete;  // the walks must keep one callable

    Expr operator()(Expr expr) {
        calls.push_back(expr.to_string());
        return expr;
    }
};

TEST(MapTopDown, IdentityCallsOncePerNodeInPreOrder) {
    Recorder recorder;
    // A lambda rather than a variable, since the walk uses up its tree and a fresh one is needed
    // for the comparison and the expected text.
    const auto tree = [] { return choice(seq(lit("a"), id("b")), rep(neg(skip_until({"s"})))); };
    EXPECT_EQ(tree().map_top_down(recorder), tree());
    const std::vector<std::string> expected = {
        tree().to_string(),
        R"(Sequence(Literal("a"), Identifier("b")))",
        R"(Literal("a"))",
        R"(Identifier("b"))",
        R"(Repeat(NegativePredicate(SkipUntil(["s"]))))",
        R"(NegativePredicate(SkipUntil(["s"])))",
        R"(SkipUntil(["s"]))",
    };
    EXPECT_EQ(recorder.calls, expected);
}

TEST(MapTopDown, WalksIntoWhatTheCallableGaveBackButNotAgainOverIt) {
    std::vector<std::string> calls;
    // Turns `(a ~ b) ~ d` into `a ~ (b ~ d)` and hands anything else back unchanged. The recorded
    // calls show that the walk goes on to the new children, `a` and `b ~ d`, but does not call
    // again on the rotated root.
    const auto rotate_once = [&](Expr expr) {
        calls.push_back(expr.to_string());
        auto* outer = expr.get_if<Expr::Sequence>();
        if (outer == nullptr) return expr;
        auto* inner = outer->lhs->get_if<Expr::Sequence>();
        if (inner == nullptr) return expr;
        // The three moved parts are separate children, so the order in which the arguments are
        // evaluated does not matter. What is left of `expr` is then dropped.
        return seq(std::move(*inner->lhs), seq(std::move(*inner->rhs), std::move(*outer->rhs)));
    };
    const Expr result = seq(seq(lit("a"), lit("b")), lit("d")).map_top_down(rotate_once);
    EXPECT_EQ(result.to_string(),
              R"(Sequence(Literal("a"), Sequence(Literal("b"), Literal("d"))))");
    const std::vector<std::string> expected = {
        R"(Sequence(Sequence(Literal("a"), Literal("b")), Literal("d")))",
        R"(Literal("a"))",
        R"(Sequence(Literal("b"), Literal("d")))",
        R"(Literal("b"))",
        R"(Literal("d"))",
    };
    EXPECT_EQ(calls, expected);
}

TEST(MapBottomUp, CallsOnChildrenFirstAndSeesTheirResults) {
    std::vector<std::string> calls;
    // Changes literals in place, so the text recorded for the parent shows whether it was rebuilt
    // from the results: it must read `a!` and `b!`, not `a` and `b`.
    const auto mark_literals = [&](Expr expr) {
        calls.push_back(expr.to_string());
        if (auto* literal = expr.get_if<Expr::Literal>()) literal->text += "!";
        return expr;
    };
    const Expr result = seq(lit("a"), lit("b")).map_bottom_up(mark_literals);
    EXPECT_EQ(result.to_string(), R"(Sequence(Literal("a!"), Literal("b!")))");
    const std::vector<std::string> expected = {
        R"(Literal("a"))",
        R"(Literal("b"))",
        R"(Sequence(Literal("a!"), Literal("b!")))",
    };
    EXPECT_EQ(calls, expected);
}

TEST(Walks, ReachEveryNodeOnceAndKeepCounts) {
    Recorder top_down;
    Expr walked = every_kind().map_top_down(top_down);
    EXPECT_EQ(walked, every_kind());
    Recorder bottom_up;
    walked = std::move(walked).map_bottom_up(bottom_up);
    EXPECT_EQ(walked, every_kind());

    // 21 nodes; the SkipUntil is reached once with its strings, and last in pre-order.
    ASSERT_EQ(top_down.calls.size(), 21u);
    // The sizes are asserted rather than expected, because `front()` and `back()` below are
    // undefined on an empty vector.
    ASSERT_EQ(bottom_up.calls.size(), 21u);
    EXPECT_EQ(top_down.calls.front(), every_kind().to_string());
    EXPECT_EQ(top_down.calls.back(), R"(SkipUntil(["x", "y"]))");
    EXPECT_EQ(bottom_up.calls.front(), R"(Literal("a"))");
    EXPECT_EQ(bottom_up.calls.back(), every_kind().to_string());
}

// A chain of `items` literals, nested to the right as rotate leaves chains, or to the left as
// the rule reader reads them.
Expr chain(std::size_t items, bool to_the_right) {
    // With three items, the right nesting gives `2 ~ (1 ~ 0)` and the left nesting `(0 ~ 1) ~ 2`.
    // Zero items still give the single literal `0`.
    Expr result = lit("0");
    for (std::size_t i = 1; i < items; ++i) {
        result = to_the_right ? seq(lit(std::to_string(i)), std::move(result))
                              : seq(std::move(result), lit(std::to_string(i)));
    }
    return result;
}

// Copies, comparisons, text and both walks take a chain link by link, as deep as it is long,
// and so does its destruction.
TEST(Walks, TakeFlatChainsOfAHundredThousandItems) {
    const std::size_t items = 100000;
    for (const bool to_the_right : {true, false}) {
        const Expr original = chain(items, to_the_right);
        Expr copy = original.clone();
        EXPECT_EQ(copy, original);
        const std::string text = copy.to_string();
        EXPECT_EQ(text.substr(0, 9), "Sequence(");
        EXPECT_EQ(text.size(), original.to_string().size());

        std::size_t calls = 0;
        // The counter is captured by reference, so the count holds across both walks even if the
        // callable is copied.
        const auto count = [&calls](Expr expr) {
            ++calls;
            return expr;
        };
        copy = std::move(copy).map_top_down(count).map_bottom_up(count);
        // A chain of n items has n literals and n - 1 Sequences, so 2n - 1 nodes; two walks over
        // 100000 items make 399998 calls.
        EXPECT_EQ(calls, 2 * (2 * items - 1));
        EXPECT_EQ(copy, original);

        // One item changed, at the far end of the chain.
        const auto last_item = [](Expr& expr) {
            Expr* node = &expr;
            // Follows whichever side continues the chain and ends at a leaf of the deepest
            // Sequence: literal `0` when nested to the right, literal `1` when nested to the left.
            // The comparison must therefore go through the whole depth to see the change.
            while (auto* sequence = node->get_if<Expr::Sequence>())
                node = sequence->lhs->is<Expr::Sequence>() ? sequence->lhs.get() : sequence->rhs.get();
            return node;
        };
        std::get<Expr::Literal>(last_item(copy)->kind()).text = "changed";
        EXPECT_NE(copy, original);
    }
}

}  // namespace
}  // namespace torv_meta::ast
