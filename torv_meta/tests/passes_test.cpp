/*
 * Checks the rewriting passes of the grammar optimizer one by one on small expression trees. A
 * test builds a tree, puts it in a rule of a chosen type, runs a pass on that rule and compares
 * the resulting body with an expected text or tree. Most cases are rows of a Table, whose expect
 * call receives the function that in_rule makes from a pass. Passes whose result depends on the
 * rule type are run over the whole list of types, so that both the rewrite and its absence are
 * checked. The skip tests also build the rule map in which the pass looks up references.
 */
#include <torv_meta/parser.hpp>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "grammar_trees.hpp"
#include "optimizer/concatenator.hpp"
#include "optimizer/factorizer.hpp"
#include "optimizer/lister.hpp"
#include "optimizer/rotater.hpp"
#include "optimizer/skipper.hpp"
#include "optimizer/unroller.hpp"

namespace torv_meta::optimizer {
namespace {

using namespace trees;
using ast::Rule;
using ast::RuleType;

// The loops over rule types take their values from this array, which nothing ties to the enum: a
// type added to RuleType goes untested until it is listed here.
constexpr RuleType all_rule_types[] = {RuleType::Normal, RuleType::Silent, RuleType::Atomic,
                                       RuleType::CompoundAtomic, RuleType::NonAtomic};

// The text of the body that `pass` makes of `expr` in a rule of the type `type`.
template <class Pass>
auto in_rule(RuleType type, Pass pass) {
    // Type and pass are captured by value, so the function returned can outlive this call. A pass
    // that itself holds a reference, such as the skip lambdas with their rule map, still needs
    // that map to live until the table has run.
    return [type, pass](Expr expr) {
        // Just the body is printed, so a pass that changed the name or the type of the rule would
        // go unnoticed in the tables; KeepNameAndRuleType covers that.
        return pass(Rule{"r", type, std::move(expr)}).expr.to_string();
    };
}

// These wrappers turn the passes into objects that in_rule can store, and hand the rule over by
// move. skipper::skip has no wrapper among them because it takes a rule map as well; its tests
// write their own lambda around the map they build.
const auto rotate = [](Rule rule) { return rotater::rotate(std::move(rule)); };
const auto unroll = [](Rule rule) { return unroller::unroll(std::move(rule)); };
const auto concatenate = [](Rule rule) { return concatenator::concatenate(std::move(rule)); };
const auto factor = [](Rule rule) { return factorizer::factor(std::move(rule)); };
const auto list = [](Rule rule) { return lister::list(std::move(rule)); };

TEST(Passes, KeepNameAndRuleType) {
    const RuleMap no_rules;
    for (const RuleType type : all_rule_types) {
        const auto check = [&](Rule rule) {
            EXPECT_EQ(rule.name, "name");
            EXPECT_EQ(rule.rule_type, type);
        };
        // Each pass consumes its rule, so each gets a newly built one. The body is the pattern
        // that skip replaces in Atomic rules, which means that for this type the name and type are
        // checked after a real rewrite and not just after a pass that had nothing to do.
        const auto make = [&] { return Rule{"name", type, rep(seq(neg(lit("a")), id("ANY")))}; };
        check(rotater::rotate(make()));
        check(skipper::skip(make(), no_rules));
        check(unroller::unroll(make()));
        check(concatenator::concatenate(make()));
        check(factorizer::factor(make()));
        check(lister::list(make()));
    }
}

// Nesting moves from left to right without changing the order of the items: ((a ~ b) ~ c) ~ d
// becomes a ~ (b ~ (c ~ d)). A run ends where the kind changes, so (a | b) ~ z keeps the choice as
// its left child, while a run inside that child, or below an Optional or Push, is rotated on its
// own. The rule type plays no part.
TEST(Rotate, MakesRunsOfOneKindRightNested) {
    for (const RuleType type : all_rule_types) {
        Table()
            (seq(seq(id("x"), id("y")), id("z")),
             R"(Sequence(Identifier("x"), Sequence(Identifier("y"), Identifier("z"))))")
            (seq(seq(seq(id("a"), id("b")), id("c")), id("d")),
             R"(Sequence(Identifier("a"), Sequence(Identifier("b"), Sequence(Identifier("c"), Identifier("d")))))")
            (choice(choice(id("p"), id("q")), seq(seq(id("r"), id("s")), id("t"))),
             R"(Choice(Identifier("p"), Choice(Identifier("q"), Sequence(Identifier("r"), Sequence(Identifier("s"), Identifier("t"))))))")
            (seq(choice(id("a"), id("b")), id("z")),
             R"(Sequence(Choice(Identifier("a"), Identifier("b")), Identifier("z")))")
            (choice(seq(id("a"), id("b")), id("z")),
             R"(Choice(Sequence(Identifier("a"), Identifier("b")), Identifier("z")))")
            (seq(seq(choice(choice(id("a"), id("b")), id("c")), id("d")), id("e")),
             R"(Sequence(Choice(Identifier("a"), Choice(Identifier("b"), Identifier("c"))), Sequence(Identifier("d"), Identifier("e"))))")
            (opt(push(seq(seq(id("a"), id("b")), id("c")))),
             R"(Optional(Push(Sequence(Identifier("a"), Sequence(Identifier("b"), Identifier("c"))))))")
            .expect(in_rule(type, rotate));
    }
}

// CompoundAtomic belongs to the types left alone here, although the factorizer treats it like
// Atomic.
TEST(Skip, ReplacesSkipPatternsInAtomicRulesOnly) {
    for (const RuleType type : all_rule_types) {
        const std::string expected = type == RuleType::Atomic
                                         ? R"(SkipUntil(["a"]))"
                                         : R"(Repeat(Sequence(NegativePredicate(Literal("a")), Identifier("ANY"))))";
        // The map may be empty because the pattern holds a literal and no reference that would
        // have to be looked up.
        EXPECT_EQ(skipper::skip(Rule{"r", type, skip_pattern(lit("a"))}, {}).expr.to_string(), expected);
    }
}

// The strings come out in the order of the alternatives, with references replaced by what they
// stand for: refs is one | alias, alias leads to two, and the result is o, u, v. One alternative
// that does not come down to literals, such as a range, an insensitive literal or a name absent
// from the map, keeps the whole repetition as it was. The same holds for a choice whose left side
// is itself a choice, as in three.
TEST(Skip, CollectsLiteralsOfChoicesAndReferencedRules) {
    RuleMap rules;
    rules.emplace("two", choice(lit("u"), lit("v")));
    rules.emplace("three", choice(choice(lit("u"), lit("v")), lit("w")));  // as read: left-nested
    rules.emplace("one", lit("o"));
    rules.emplace("alias", id("two"));
    rules.emplace("refs", choice(id("one"), id("alias")));
    rules.emplace("ranged", range("a", "z"));
    // The map is captured by reference, so one set of rules serves every row of the table.
    const auto skip = [&](Rule rule) { return skipper::skip(std::move(rule), rules); };
    Table()
        (skip_pattern(lit("a\n")), R"(SkipUntil(["a\n"]))")
        (skip_pattern(choice(lit("u"), choice(lit("v"), lit("w")))), R"(SkipUntil(["u", "v", "w"]))")
        (skip_pattern(id("two")), R"(SkipUntil(["u", "v"]))")
        (skip_pattern(id("alias")), R"(SkipUntil(["u", "v"]))")
        (skip_pattern(id("refs")), R"(SkipUntil(["o", "u", "v"]))")
        (skip_pattern(choice(id("two"), choice(lit("x"), id("one")))), R"(SkipUntil(["u", "v", "x", "o"]))")
        (skip_pattern(id("three")),
         R"(Repeat(Sequence(NegativePredicate(Identifier("three")), Identifier("ANY"))))")
        (skip_pattern(choice(id("three"), lit("x"))),
         R"(Repeat(Sequence(NegativePredicate(Choice(Identifier("three"), Literal("x"))), Identifier("ANY"))))")
        (skip_pattern(choice(id("missing"), lit("x"))),
         R"(Repeat(Sequence(NegativePredicate(Choice(Identifier("missing"), Literal("x"))), Identifier("ANY"))))")
        (skip_pattern(choice(lit("x"), id("ranged"))),
         R"(Repeat(Sequence(NegativePredicate(Choice(Literal("x"), Identifier("ranged"))), Identifier("ANY"))))")
        (skip_pattern(id("NEWLINE")),
         R"(Repeat(Sequence(NegativePredicate(Identifier("NEWLINE")), Identifier("ANY"))))")
        (skip_pattern(insens("a")),
         R"(Repeat(Sequence(NegativePredicate(InsensitiveLiteral("a")), Identifier("ANY"))))")
        (skip_pattern(range("a", "z")),
         R"(Repeat(Sequence(NegativePredicate(Range("a", "z")), Identifier("ANY"))))")
        (rep(seq(neg(lit("a")), seq(neg(lit("b")), id("ANY")))),
         R"(Repeat(Sequence(NegativePredicate(Literal("a")), Sequence(NegativePredicate(Literal("b")), Identifier("ANY")))))")
        (rep(seq(neg(lit("a")), id("any"))),
         R"(Repeat(Sequence(NegativePredicate(Literal("a")), Identifier("any"))))")
        (rep1(seq(neg(lit("a")), id("ANY"))),
         R"(RepeatOnce(Sequence(NegativePredicate(Literal("a")), Identifier("ANY"))))")
        (at_least(seq(neg(lit("a")), id("ANY")), 2),
         R"(RepeatMin(Sequence(NegativePredicate(Literal("a")), Identifier("ANY")), 2))")
        (seq(lit("/*"), seq(skip_pattern(lit("*/")), lit("*/"))),
         R"(Sequence(Literal("/*"), Sequence(SkipUntil(["*/"]), Literal("*/"))))")
        (opt(push(skip_pattern(lit("a")))), R"(Optional(Push(SkipUntil(["a"]))))")
        .expect(in_rule(RuleType::Atomic, skip));
}

// The name `r<i>`.
std::string rule_name(std::size_t i) {
    std::string name = "r";
    name += std::to_string(i);
    return name;
}

// `r0` to `r<links>`: each of the first refers twice to the next, the last is the literal x,
// so that r0 stands for 2^links strings.
RuleMap doubling_rules(std::size_t links) {
    RuleMap rules;
    // Both sides of the choice name the same next rule, so the number of strings doubles with each
    // link: two links give r0 four strings, all of them x. With no links the loop does nothing and
    // r0 is the literal itself.
    for (std::size_t i = 0; i < links; ++i)
        rules.emplace(rule_name(i), choice(id(rule_name(i + 1)), id(rule_name(i + 1))));
    rules.emplace(rule_name(links), lit("x"));
    return rules;
}

TEST(Skip, LooksForAtMostABoundedNumberOfStrings) {
    const auto skipped = [](const RuleMap& rules) {
        return skipper::skip(Rule{"a", RuleType::Atomic, skip_pattern(id("r0"))}, rules).expr;
    };
    // 2^8 strings are looked for; 2^9 are too many, and the repetition stays as it was.
    static_assert(skipper::MAX_SKIP_STRINGS == 256);
    // Equal strings are kept and counted one by one: the expected list holds x 256 times, so the
    // bound applies to the strings collected and not to the distinct ones.
    EXPECT_EQ(skipped(doubling_rules(8)), skip_until(std::vector<std::string>(256, "x")));
    EXPECT_EQ(skipped(doubling_rules(9)), skip_pattern(id("r0")));
    // Each rule's strings are worked out once: 2^40 would not be.
    EXPECT_EQ(skipped(doubling_rules(40)), skip_pattern(id("r0")));
    RuleMap inline_rules;
    inline_rules.emplace("r", lit("x"));
    Expr many = lit("k");
    // Each round puts one more reference in front, giving r | (r | ... | k) with 256 references
    // and the final literal, 257 strings in all. This passes the bound by one through the choice
    // in the body itself, where the doubling rules pass it inside referenced rules.
    for (std::size_t i = 0; i < skipper::MAX_SKIP_STRINGS; ++i) many = choice(id("r"), std::move(many));
    // The pass consumes its rule, so it gets a clone, and the tree stays available for building
    // the expected pattern.
    EXPECT_EQ(skipper::skip(Rule{"a", RuleType::Atomic, skip_pattern(many.clone())}, inline_rules).expr,
              skip_pattern(many.clone()));
}

TEST(Skip, FollowsChainsAsLongAsTheGrammarAndStopsAtCycles) {
    RuleMap rules;
    // Far more aliases than a lookup that nests a call for each link could be expected to survive
    // on an ordinary stack, yet r0 must still yield the two strings at the end of the chain.
    const std::size_t links = 100000;
    for (std::size_t i = 0; i < links; ++i) rules.emplace(rule_name(i), id(rule_name(i + 1)));
    rules.emplace(rule_name(links), choice(lit("x"), lit("y")));
    // Rules that reach themselves, which the validator refuses before the optimizer runs.
    rules.emplace("c", choice(lit("z"), id("d")));
    // d leads back to c, so following either name never ends in literals alone. Although c also
    // offers the literal z, no partial list is made: both patterns stay as they were.
    rules.emplace("d", id("c"));
    const auto skip = [&](Rule rule) { return skipper::skip(std::move(rule), rules); };
    Table()
        (skip_pattern(id("r0")), R"(SkipUntil(["x", "y"]))")
        (skip_pattern(id("c")), R"(Repeat(Sequence(NegativePredicate(Identifier("c")), Identifier("ANY"))))")
        (skip_pattern(choice(id("d"), lit("w"))),
         R"(Repeat(Sequence(NegativePredicate(Choice(Identifier("d"), Literal("w"))), Identifier("ANY"))))")
        .expect(in_rule(RuleType::Atomic, skip));
}

// A count becomes a right-nested chain with the required items first. With a maximum, the chain
// has that many items and those beyond the minimum are optional: {1,3} gives e ~ (e? ~ e?).
// Without one, the chain ends in a repetition: {2,} gives e ~ (e ~ e*). A maximum below the
// minimum wins, so {3,2} gives two plain items. Counts nested inside an item are expanded in each
// copy of it, and an expanded chain that is the left child of a sequence stays there without being
// rotated.
TEST(Unroll, ReplacesCountedRepetitionsByChains) {
    const auto e = [] { return id("e"); };
    Table()
        (rep1(e()), R"(Sequence(Identifier("e"), Repeat(Identifier("e"))))")
        (exact(e(), 1), R"(Identifier("e"))")
        (exact(e(), 3), R"(Sequence(Identifier("e"), Sequence(Identifier("e"), Identifier("e"))))")
        (at_least(e(), 0), R"(Repeat(Identifier("e")))")
        (at_least(e(), 2),
         R"(Sequence(Identifier("e"), Sequence(Identifier("e"), Repeat(Identifier("e")))))")
        (at_most(e(), 1), R"(Optional(Identifier("e")))")
        (at_most(e(), 2), R"(Sequence(Optional(Identifier("e")), Optional(Identifier("e"))))")
        (between(e(), 1, 1), R"(Identifier("e"))")
        (between(e(), 1, 3),
         R"(Sequence(Identifier("e"), Sequence(Optional(Identifier("e")), Optional(Identifier("e")))))")
        (between(e(), 3, 2), R"(Sequence(Identifier("e"), Identifier("e")))")
        (between(e(), 2, 2), R"(Sequence(Identifier("e"), Identifier("e")))")
        (between(e(), 0, 2), R"(Sequence(Optional(Identifier("e")), Optional(Identifier("e"))))")
        (seq(exact(e(), 2), id("x")),
         R"(Sequence(Sequence(Identifier("e"), Identifier("e")), Identifier("x")))")
        (rep1(exact(lit("a"), 2)),
         R"(Sequence(Sequence(Literal("a"), Literal("a")), Repeat(Sequence(Literal("a"), Literal("a")))))")
        (exact(seq(e(), opt(id("f"))), 2),
         R"(Sequence(Sequence(Identifier("e"), Optional(Identifier("f"))), Sequence(Identifier("e"), Optional(Identifier("f")))))")
        (choice(rep(e()), opt(e())), R"(Choice(Repeat(Identifier("e")), Optional(Identifier("e"))))")
        .expect(in_rule(RuleType::Normal, unroll));
}

// With a minimum of one, the chain must be one plain e followed by count - 1 optional ones, which
// the loop checks by walking down the right children.
TEST(Unroll, ChainOfTheLargestCountHasOneItemPerRepetition) {
    const std::uint32_t count = torv_meta::parser::MAX_REPEAT_COUNT;
    const Rule rule = unroller::unroll(Rule{"r", RuleType::Normal, between(id("e"), 1, count)});
    // Starts at one for the last item, which is no left child of a sequence and so is not counted
    // in the loop. Inside the loop the same variable is the position of the current item, which is
    // how the first is told from the optional rest.
    std::uint32_t items = 1;
    const Expr* rest = &rule.expr;
    while (const auto* sequence = rest->get_if<Expr::Sequence>()) {
        EXPECT_EQ(*sequence->lhs, items == 1 ? id("e") : opt(id("e")));
        rest = sequence->rhs.get();
        ++items;
    }
    EXPECT_EQ(*rest, opt(id("e")));
    EXPECT_EQ(items, count);
}

// Joining works from the end of a chain upwards: b ~ d becomes "bd", then a ~ "bd" becomes "abd".
// If the chain ends in something else, as in a ~ (b ~ x), the two literals never stand as the two
// children of one sequence and stay apart. Sensitive and insensitive literals do not mix, and
// joined insensitive ones keep their letter case.
TEST(Concatenate, JoinsLiteralsThatEndAChainInAtomicRules) {
    const auto unroll_then_concatenate = [](Rule rule) {
        // Unrolling comes first because a counted literal offers nothing to join until it is a
        // chain: {3} on "ab" becomes three literals in sequence, then "ababab".
        return concatenator::concatenate(unroller::unroll(std::move(rule)));
    };
    Table()
        (seq(lit("a"), seq(lit("b"), lit("d"))), R"(Literal("abd"))")
        (seq(id("x"), seq(lit("a"), lit("b"))), R"(Sequence(Identifier("x"), Literal("ab")))")
        (seq(lit("a"), seq(lit("b"), id("x"))),
         R"(Sequence(Literal("a"), Sequence(Literal("b"), Identifier("x"))))")
        (seq(insens("a"), insens("B")), R"(InsensitiveLiteral("aB"))")
        (seq(lit("a"), insens("b")), R"(Sequence(Literal("a"), InsensitiveLiteral("b")))")
        (seq(insens("a"), lit("b")), R"(Sequence(InsensitiveLiteral("a"), Literal("b")))")
        (exact(lit("ab"), 3), R"(Literal("ababab"))")
        (seq(exact(lit("a"), 2), lit("b")), R"(Literal("aab"))")
        (rep1(exact(lit("a"), 2)), R"(Sequence(Literal("aa"), Repeat(Literal("aa"))))")
        .expect(in_rule(RuleType::Atomic, unroll_then_concatenate));
    for (const RuleType type : all_rule_types) {
        // Atomic has its own table above; each other type, CompoundAtomic included, must keep its
        // literals apart.
        if (type == RuleType::Atomic) continue;
        Table()
            (seq(lit("a"), lit("b")), R"(Sequence(Literal("a"), Literal("b")))")
            (seq(insens("a"), insens("b")), R"(Sequence(InsensitiveLiteral("a"), InsensitiveLiteral("b")))")
            .expect(in_rule(type, concatenate));
    }
}

// The first items of the two alternatives are compared, and an equal one moves in front of a
// choice of the rests; the new choice is looked at again, which is how a and then b come out of
// the first row. A choice whose second alternative is again a choice is not revisited after the
// inner one was factored, so the second row keeps its first alternative separate. In a | a ~ b the
// second alternative can match only where the first already has, so a remains alone.
TEST(Factor, MovesSharedPrefixesOutOfChoices) {
    for (const RuleType type : all_rule_types) {
        Table()
            (choice(seq(id("a"), seq(id("b"), id("x"))), seq(id("a"), seq(id("b"), id("y")))),
             R"(Sequence(Identifier("a"), Sequence(Identifier("b"), Choice(Identifier("x"), Identifier("y")))))")
            (choice(seq(id("a"), id("x")), choice(seq(id("a"), id("y")), seq(id("a"), id("z")))),
             R"(Choice(Sequence(Identifier("a"), Identifier("x")), Sequence(Identifier("a"), Choice(Identifier("y"), Identifier("z")))))")
            (choice(id("a"), seq(id("a"), id("b"))), R"(Identifier("a"))")
            (choice(id("a"), seq(id("b"), id("a"))),
             R"(Choice(Identifier("a"), Sequence(Identifier("b"), Identifier("a"))))")
            (choice(seq(id("a"), id("b")), seq(seq(id("a"), id("b")), id("y"))),
             R"(Choice(Sequence(Identifier("a"), Identifier("b")), Sequence(Sequence(Identifier("a"), Identifier("b")), Identifier("y"))))")
            (choice(id("a"), id("a")), R"(Choice(Identifier("a"), Identifier("a")))")
            (opt(choice(seq(lit("k"), id("x")), seq(lit("k"), id("y")))),
             R"(Optional(Sequence(Literal("k"), Choice(Identifier("x"), Identifier("y")))))")
            .expect(in_rule(type, factor));
    }
}

TEST(Factor, TurnsALongerFirstAlternativeIntoAnOptionalInAtomicRulesOnly) {
    for (const RuleType type : all_rule_types) {
        // The factorizer groups CompoundAtomic with Atomic, unlike skip and concatenate, so this
        // condition must not be copied into their tests.
        const bool atomic = type == RuleType::Atomic || type == RuleType::CompoundAtomic;
        Table()
            (choice(seq(id("a"), id("b")), id("a")),
             atomic ? R"(Sequence(Identifier("a"), Optional(Identifier("b"))))"
                    : R"(Choice(Sequence(Identifier("a"), Identifier("b")), Identifier("a")))")
            (choice(seq(id("a"), id("b")), id("c")),
             R"(Choice(Sequence(Identifier("a"), Identifier("b")), Identifier("c")))")
            .expect(in_rule(type, factor));
    }
}

// The forms (a ~ b)* ~ a and a ~ (b ~ a)* accept the same texts, such as a and a b a, but the
// second need not give back an a that the repetition took. The rewrite needs a repeated sequence
// whose first item equals the whole right side: a longer right side, a repeated single item or an
// Optional stays as it was. With a group a ~ (b ~ z), the rest is kept as one unit and a is put
// after it.
TEST(List, MovesTheItemAfterARepeatedGroupToTheFront) {
    Table()
        (seq(rep(seq(id("a"), id("b"))), id("a")),
         R"(Sequence(Identifier("a"), Repeat(Sequence(Identifier("b"), Identifier("a")))))")
        (seq(rep(seq(id("a"), id("b"))), seq(id("a"), id("z"))),
         R"(Sequence(Repeat(Sequence(Identifier("a"), Identifier("b"))), Sequence(Identifier("a"), Identifier("z"))))")
        (seq(id("x"), seq(rep(seq(id("a"), id("b"))), id("a"))),
         R"(Sequence(Identifier("x"), Sequence(Identifier("a"), Repeat(Sequence(Identifier("b"), Identifier("a"))))))")
        (seq(rep(seq(id("a"), seq(id("b"), id("z")))), id("a")),
         R"(Sequence(Identifier("a"), Repeat(Sequence(Sequence(Identifier("b"), Identifier("z")), Identifier("a")))))")
        (seq(rep(seq(id("a"), id("b"))), id("z")),
         R"(Sequence(Repeat(Sequence(Identifier("a"), Identifier("b"))), Identifier("z")))")
        (seq(rep(id("a")), id("a")), R"(Sequence(Repeat(Identifier("a")), Identifier("a")))")
        (seq(opt(seq(id("a"), id("b"))), id("a")),
         R"(Sequence(Optional(Sequence(Identifier("a"), Identifier("b"))), Identifier("a")))")
        .expect(in_rule(RuleType::Normal, list));
}

}  // namespace
}  // namespace torv_meta::optimizer
