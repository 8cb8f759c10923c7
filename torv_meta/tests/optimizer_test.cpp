/*
 * Checks the rewriting of rule trees into their optimized form by building small trees with helper
 * functions and comparing the printed result. The first tests cover the optimized tree itself:
 * conversion, mapping from the leaves up, walking from the root down, and maps from name to body.
 * Further tests send whole rule sets through optimize, where references between rules decide what
 * is rewritten. The rest concerns the wrapping of parts that change the stack, and ends with
 * random grammars on which the restorer must agree with a slower reference.
 */
#include <torv_meta/optimizer.hpp>
#include <torv_meta/parser.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "expect_panic.hpp"
#include "grammar_trees.hpp"
#include "optimizer/restorer.hpp"
#include "optimizer/unroller.hpp"
#include "restore_reference.hpp"

namespace torv_meta::optimizer {
namespace {

using namespace trees;
using ast::Rule;
using ast::RuleType;
namespace reference = restorer::reference;

// Optimizes `rules` and gives the text of every body, in order.
template <class... Rules>
std::vector<std::string> optimize_texts(Rules... rules) {
    // Rules are moved in one by one, since an initializer list would have to copy them. The fold
    // runs from left to right, so the texts come out in argument order and tests can pick one by
    // index.
    std::vector<Rule> input;
    (input.push_back(std::move(rules)), ...);
    std::vector<std::string> texts;
    for (const OptimizedRule& rule : optimize(std::move(input))) texts.push_back(rule.expr.to_string());
    return texts;
}

// The rule type takes part in the rewriting: the tests here that expect joined literals or
// SkipUntil build their rules with atomic.
Rule normal(std::string name, Expr expr) { return Rule{std::move(name), RuleType::Normal, std::move(expr)}; }
Rule atomic(std::string name, Expr expr) { return Rule{std::move(name), RuleType::Atomic, std::move(expr)}; }

using Texts = std::vector<std::string>;

TEST(OptimizedExpr, ConversionKeepsEveryKindThatUnrollLeaves) {
    // A function builds the tree anew for each use, so one copy can be handed to the conversion
    // while another gives the expected text.
    const auto every_kind = [] {
        return seq(choice(pos(lit("a")), neg(insens("b"))),
                   seq(opt(rep(range("0", "9"))),
                       seq(id("c"), seq(peek(1, std::nullopt), push(skip_until({"x", "y"}))))));
    };
    const OptimizedExpr converted = optimized(every_kind());
    // Both tree types print alike, so equal text means that the conversion kept kinds, order and
    // contents.
    EXPECT_EQ(converted.to_string(), every_kind().to_string());
    EXPECT_EQ(converted.clone().to_string(), converted.to_string());
    // The index is the place of the kind among the alternatives: 7 for the sequence at the root,
    // 13 for RestoreOnErr below. Reordering the alternatives breaks these checks.
    EXPECT_EQ(converted.kind().index(), 7u);
    EXPECT_EQ(restore(optimized(lit("a"))).kind().index(), 13u);
}

TEST(OptimizedExpr, ConversionOfARepetitionThatUnrollRemovesIsAnInternalError) {
    const std::string message =
        "internal error: entered unreachable code: No valid transformation to OptimizedRule";
    EXPECT_PANIC(optimized(rep1(id("a"))), message);
    EXPECT_PANIC(optimized(exact(id("a"), 2)), message);
    EXPECT_PANIC(optimized(at_least(id("a"), 0)), message);
    EXPECT_PANIC(optimized(at_most(id("a"), 2)), message);
    // The last case hides the counted repetition under a sequence and an optional, so the
    // conversion has to refuse it while working on the children too.
    EXPECT_PANIC(optimized(seq(id("a"), opt(between(id("a"), 1, 2)))), message);
}

TEST(OptimizedExpr, MapBottomUpDoesNotEnterRestoreOnErr) {
    std::vector<std::string> calls;
    // The literal `a` sits inside RestoreOnErr and `b` outside it, so one walk shows both
    // treatments.
    OptimizedExpr tree = optimized_sequence(restore(optimized(push(lit("a")))), optimized(opt(lit("b"))));
    const OptimizedExpr result = std::move(tree).map_bottom_up([&](OptimizedExpr expr) {
        calls.push_back(expr.to_string());
        // Children are handed over before their parent, so the change to `b` is already visible
        // when the Optional around it arrives as `b!`. The literal under RestoreOnErr gets no call
        // and keeps its text.
        if (auto* literal = expr.get_if<OptimizedExpr::Literal>()) literal->text += "!";
        return expr;
    });
    EXPECT_EQ(result.to_string(),
              R"(Sequence(RestoreOnErr(Push(Literal("a"))), Optional(Literal("b!"))))");
    const Texts expected = {
        R"(RestoreOnErr(Push(Literal("a"))))",
        R"(Literal("b"))",
        R"(Optional(Literal("b!")))",
        R"(Sequence(RestoreOnErr(Push(Literal("a"))), Optional(Literal("b!"))))",
    };
    EXPECT_EQ(calls, expected);
}

Texts top_down(const OptimizedExpr& expr) {
    Texts texts;
    // The walk yields pointers into the tree, so the tree has to live as long as they are used;
    // the texts are copied out at once.
    for (const OptimizedExpr* node : expr.iter_top_down()) texts.push_back(node->to_string());
    return texts;
}

TEST(OptimizedExpr, IterTopDownYieldsNodesInPreOrder) {
    EXPECT_EQ(top_down(optimized(choice(seq(id("a"), id("b")), id("z")))),
              (Texts{R"(Choice(Sequence(Identifier("a"), Identifier("b")), Identifier("z")))",
                     R"(Sequence(Identifier("a"), Identifier("b")))", R"(Identifier("a"))",
                     R"(Identifier("b"))", R"(Identifier("z"))"}));
    EXPECT_EQ(top_down(optimized(seq(push(pos(id("a"))), choice(rep(neg(id("b"))), opt(id("c")))))),
              (Texts{R"(Sequence(Push(PositivePredicate(Identifier("a"))), Choice(Repeat(NegativePredicate(Identifier("b"))), Optional(Identifier("c")))))",
                     R"(Push(PositivePredicate(Identifier("a"))))",
                     R"(PositivePredicate(Identifier("a")))", R"(Identifier("a"))",
                     R"(Choice(Repeat(NegativePredicate(Identifier("b"))), Optional(Identifier("c"))))",
                     R"(Repeat(NegativePredicate(Identifier("b"))))",
                     R"(NegativePredicate(Identifier("b")))", R"(Identifier("b"))",
                     R"(Optional(Identifier("c")))", R"(Identifier("c"))"}));
    // The strings of SkipUntil are data of the node and not children, so the walk yields one
    // entry.
    EXPECT_EQ(top_down(optimized(skip_until({"s"}))), (Texts{R"(SkipUntil(["s"]))"}));

    const OptimizedExpr restored = restore(optimized(push(id("a"))));
    EXPECT_EQ(top_down(restored), (Texts{R"(RestoreOnErr(Push(Identifier("a"))))"}));
    // RestoreOnErr counts as a leaf here. After its single node the walk is over, and asking again
    // keeps giving nothing.
    OptimizedExprTopDownIterator walk = restored.iter_top_down();
    EXPECT_TRUE(walk.next().has_value());
    EXPECT_FALSE(walk.next().has_value());
    EXPECT_FALSE(walk.next().has_value());
}

TEST(RuleMaps, HoldCopiesAndTheLaterOfTwoRulesWithOneName) {
    std::vector<Rule> rules;
    rules.push_back(normal("x", lit("1")));
    rules.push_back(normal("y", lit("2")));
    rules.push_back(normal("x", lit("3")));
    // Two of the three rules share the name `x`. The map ends up with two entries, and the later
    // body, `3`, replaces `1`.
    const RuleMap map = to_hash_map(rules);
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map.at("x"), lit("3"));
    // The source still has its own body, so the map holds copies and does not empty the rules it
    // was made from.
    EXPECT_EQ(rules[0].expr, lit("1"));

    std::vector<OptimizedRule> optimized_rules;
    // The bodies are moved out here, so the checks on the unconverted rules have to come first.
    for (Rule& rule : rules) optimized_rules.push_back(rule_to_optimized_rule(std::move(rule)));
    const OptimizedRuleMap optimized_map = to_optimized_hash_map(optimized_rules);
    EXPECT_EQ(optimized_map.size(), 2u);
    EXPECT_EQ(optimized_map.at("x").to_string(), R"(Literal("3"))");
    EXPECT_EQ(optimized_rules[0].expr.to_string(), R"(Literal("1"))");
}

TEST(Optimize, KeepsRulesInOrder) {
    EXPECT_TRUE(optimize({}).empty());
    std::vector<Rule> rules;
    for (int i = 0; i < 100; ++i) {
        // The remainder runs through the type values 0 to 4, so a swap of neighbouring rules would
        // show in the type as well as in the name.
        rules.push_back(Rule{"rule" + std::to_string(i), static_cast<RuleType>(i % 5), lit("x")});
    }
    const std::vector<OptimizedRule> result = optimize(std::move(rules));
    // ASSERT stops the test on a wrong size, before the loop indexes past the end.
    ASSERT_EQ(result.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(result[static_cast<std::size_t>(i)].name, "rule" + std::to_string(i));
        EXPECT_EQ(result[static_cast<std::size_t>(i)].rule_type, static_cast<RuleType>(i % 5));
    }
}

// In the first case `"a"{2}` is unrolled and joined to `aa`, the negated reference to q becomes
// SkipUntil with q's two literals, and `(x ~ ",")* ~ x` turns into `x ~ ("," ~ x)*`. The rule q
// has to be part of the input, since its literals are looked up by name.
TEST(Optimize, RunsThePassesInOrder) {
    // `c = @{ "a"{2} ~ "b" ~ (!q ~ ANY)* ~ (x ~ ",")* ~ x }` with q a choice of two literals.
    EXPECT_EQ(optimize_texts(normal("q", choice(lit("u"), lit("v"))),
                             atomic("c", seq(seq(seq(seq(exact(lit("a"), 2), lit("b")),
                                                     skip_pattern(id("q"))),
                                                 rep(seq(id("x"), lit(",")))),
                                             id("x"))))[1],
              R"(Sequence(Literal("aa"), Sequence(Literal("b"), Sequence(SkipUntil(["u", "v"]), Sequence(Identifier("x"), Repeat(Sequence(Literal(","), Identifier("x"))))))))");
    // The skip pass reads the rules as received: a three-way choice is still left-nested there.
    EXPECT_EQ(optimize_texts(normal("q", choice(choice(lit("u"), lit("v")), lit("w"))),
                             atomic("c", skip_pattern(id("q")))),
              (Texts{R"(Choice(Literal("u"), Choice(Literal("v"), Literal("w"))))",
                     R"(Repeat(Sequence(NegativePredicate(Identifier("q")), Identifier("ANY"))))"}));
    // Concatenate runs before factor, factor before list.
    EXPECT_EQ(optimize_texts(atomic("c", seq(choice(seq(lit("k"), lit("a")), lit("k")), lit("b"))))[0],
              R"(Sequence(Choice(Literal("ka"), Literal("k")), Literal("b")))");
    // Both alternatives begin with the same repetition, which is pulled out in front of the
    // choice. Were the list pass first, it would turn the first alternative into `i ~ (s ~ i)*`
    // and leave no common beginning.
    EXPECT_EQ(optimize_texts(atomic("c", choice(seq(rep(seq(id("i"), id("s"))), id("i")),
                                                seq(rep(seq(id("i"), id("s"))), id("t")))))[0],
              R"(Sequence(Repeat(Sequence(Identifier("i"), Identifier("s"))), Choice(Identifier("i"), Identifier("t"))))");
}

TEST(Optimize, WrapsAlternativesAndRepeatedPartsThatChangeTheStack) {
    const auto one = [](Expr body) { return optimize_texts(normal("a", std::move(body)))[0]; };
    // A choice goes on to the next alternative after a failure, so the one that pushes has to undo
    // its push. The literal leaves the stack alone and stays bare.
    EXPECT_EQ(one(choice(push(lit("x")), lit("y"))),
              R"(Choice(RestoreOnErr(Push(Literal("x"))), Literal("y")))");
    EXPECT_EQ(one(opt(seq(lit("x"), id("POP")))),
              R"(Optional(RestoreOnErr(Sequence(Literal("x"), Identifier("POP")))))");
    EXPECT_EQ(one(rep(seq(lit("x"), id("DROP")))),
              R"(Repeat(RestoreOnErr(Sequence(Literal("x"), Identifier("DROP")))))");
    // POP_ALL empties the stack, so a failed part that ran it must put the entries back.
    EXPECT_EQ(one(choice(seq(id("POP_ALL"), lit("!")), lit("x"))),
              R"(Choice(RestoreOnErr(Sequence(Identifier("POP_ALL"), Literal("!"))), Literal("x")))");
    // PEEK and PEEK_ALL read the stack without changing it, and the lower-case `pop` is an
    // ordinary name, so none of these needs a wrapper.
    for (const std::string name : {"PEEK", "PEEK_ALL", "pop", "ANY"}) {
        EXPECT_EQ(one(opt(seq(lit("x"), id(name)))),
                  "Optional(Sequence(Literal(\"x\"), Identifier(\"" + name + "\")))");
    }
    // The push is already wrapped within the choice. What lies under RestoreOnErr no longer counts
    // as a change, so the optional around it adds no second wrapper.
    EXPECT_EQ(one(opt(choice(push(lit("x")), lit("y")))),
              R"(Optional(Choice(RestoreOnErr(Push(Literal("x"))), Literal("y"))))");
    // A predicate does not hide the push inside it: the whole predicate is wrapped as the optional
    // part.
    EXPECT_EQ(one(opt(pos(push(lit("x"))))),
              R"(Optional(RestoreOnErr(PositivePredicate(Push(Literal("x"))))))");
    // Without a choice, optional or repetition around it, a push has no other way to go on after a
    // failure, so it stays bare, also within a sequence.
    EXPECT_EQ(one(push(lit("x"))), R"(Push(Literal("x")))");
    EXPECT_EQ(one(seq(push(lit("x")), id("POP"))), R"(Sequence(Push(Literal("x")), Identifier("POP")))");
    // A nested choice is not wrapped as a whole; its two alternatives get a wrapper each.
    EXPECT_EQ(one(choice(lit("x"), choice(id("POP"), push(lit("y"))))),
              R"(Choice(Literal("x"), Choice(RestoreOnErr(Identifier("POP")), RestoreOnErr(Push(Literal("y"))))))");
}

TEST(Optimize, FollowsReferencesToRulesThatChangeTheStack) {
    // Rule b is wrapped although the push in a ends up under RestoreOnErr. The answer for a
    // reference thus rests on the bodies before wrapping, and judging the wrapped ones would lose
    // it.
    EXPECT_EQ(optimize_texts(normal("a", choice(push(lit("x")), lit("y"))), normal("b", opt(id("a")))),
              (Texts{R"(Choice(RestoreOnErr(Push(Literal("x"))), Literal("y")))",
                     R"(Optional(RestoreOnErr(Identifier("a"))))"}));
    // The rule d is defined after its use, so the stack changes must be known for the whole rule
    // set before the first rule is rewritten. The next case swaps DROP for a literal, and the
    // wrapper disappears.
    EXPECT_EQ(optimize_texts(normal("s", choice(id("d"), lit("z"))), normal("d", id("DROP"))),
              (Texts{R"(Choice(RestoreOnErr(Identifier("d")), Literal("z")))", R"(Identifier("DROP"))"}));
    EXPECT_EQ(optimize_texts(normal("s", choice(id("d"), lit("z"))), normal("d", lit("q"))),
              (Texts{R"(Choice(Identifier("d"), Literal("z")))", R"(Literal("q"))"}));
    // ANY has no body in the rule set, and a name that is not found there must not count as a
    // change.
    EXPECT_EQ(optimize_texts(normal("s", choice(id("ANY"), lit("z"))))[0],
              R"(Choice(Identifier("ANY"), Literal("z")))");
    // `e = { "(" ~ e? ~ ")" }`: the reference to e inside e counts as not changing the stack.
    EXPECT_EQ(optimize_texts(normal("e", seq(seq(lit("("), opt(id("e"))), lit(")"))))[0],
              R"t(Sequence(Literal("("), Sequence(Optional(Identifier("e")), Literal(")"))))t");
    // a = { b? }, b = { "(" ~ a ~ ")" | PUSH("p") }: the cycle through a still reaches the push.
    EXPECT_EQ(optimize_texts(normal("a", opt(id("b"))),
                             normal("b", choice(seq(seq(lit("("), id("a")), lit(")")), push(lit("p")))))[0],
              R"(Optional(RestoreOnErr(Identifier("b"))))");
}

TEST(Restorer, ChildModifiesStateMarksTheRulesItVisits) {
    OptimizedRuleMap rules;
    rules.emplace("a", optimized(seq(id("b"), lit("x"))));
    rules.emplace("b", optimized(push(lit("y"))));
    rules.emplace("e", optimized(opt(id("e"))));
    rules.emplace("f", optimized_sequence(optimized(id("e")), restore(optimized(push(lit("z"))))));

    reference::RestoreCache cache;
    // The search goes from a to b, finds the push there, and marks both names on the way back.
    EXPECT_TRUE(reference::child_modifies_state(optimized(id("a")), rules, cache));
    EXPECT_EQ(cache, (reference::RestoreCache{{"a", reference::Mark::KnownTrue},
                                             {"b", reference::Mark::KnownTrue}}));
    cache.clear();
    // Rule e refers to itself, and the reference met while e is still in progress counts as no
    // change, which ends the recursion. The push in f is under RestoreOnErr and is not seen, so
    // both rules come out false.
    EXPECT_FALSE(reference::child_modifies_state(optimized(id("f")), rules, cache));
    EXPECT_EQ(cache, (reference::RestoreCache{{"e", reference::Mark::KnownFalse},
                                             {"f", reference::Mark::KnownFalse}}));
    // Known answers are taken from the cache without looking at the rule again.
    cache = {{"a", reference::Mark::KnownFalse}, {"b", reference::Mark::InProgress}};
    // Both bodies would give true if they were read, so false proves that the marks were used. A
    // mark still in progress also becomes a final KnownFalse.
    EXPECT_FALSE(reference::child_modifies_state(optimized(choice(id("a"), id("b"))), rules, cache));
    EXPECT_EQ(cache.at("b"), reference::Mark::KnownFalse);
}

TEST(Optimize, HandlesTheLargestUnrolledRepetition) {
    const std::uint32_t count = torv_meta::parser::MAX_REPEAT_COUNT;
    // The rules are built in a lambda called on the spot, which hands the vector over as a
    // temporary without a named copy.
    const std::vector<OptimizedRule> result = optimize([&] {
        std::vector<Rule> rules;
        rules.push_back(atomic("word", exact(lit("ab"), count)));
        // One required push is followed by count - 1 optional ones, and each optional part gets
        // its own wrapper: a count of 3 would give 2 wrappers.
        rules.push_back(normal("pushes", between(push(lit("x")), 1, count)));
        return rules;
    }());
    std::string word;
    for (std::uint32_t i = 0; i < count; ++i) word += "ab";
    EXPECT_EQ(result[0].expr.to_string(), R"(Literal(")" + word + R"("))");
    std::size_t restored = 0;
    for (const OptimizedExpr* node : result[1].expr.iter_top_down()) {
        if (node->is<OptimizedExpr::RestoreOnErr>()) ++restored;
    }
    EXPECT_EQ(restored, count - 1);
}

}  // namespace
}  // namespace torv_meta::optimizer

namespace torv_meta::optimizer {
namespace {

namespace reference = restorer::reference;

// A random body over the rules a to d: references, pushes, DROP, POP and PEEK under choices,
// optionals, repetitions, sequences and predicates.
Expr random_body(std::mt19937& random, int depth) {
    // The first four names refer to the generated rules, so cycles and self-references occur. DROP
    // and POP change the stack and PEEK does not, which gives leaves of both sorts.
    static const char* const names[] = {"a", "b", "c", "d", "DROP", "POP", "PEEK"};
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Depth 0 forces a leaf and so ends the recursion; above it one draw in four stops early,
    // which varies the shape of the trees.
    if (depth == 0 || pick(4) == 0) {
        if (pick(3) == 0) return lit("x");
        return id(names[pick(7)]);
    }
    switch (pick(6)) {
        case 0: return choice(random_body(random, depth - 1), random_body(random, depth - 1));
        case 1: return seq(random_body(random, depth - 1), random_body(random, depth - 1));
        case 2: return opt(random_body(random, depth - 1));
        case 3: return rep(random_body(random, depth - 1));
        case 4: return pos(random_body(random, depth - 1));
        default: return push(random_body(random, depth - 1));
    }
}

TEST(Restorer, ReachabilityOverTheRulesGivesTheAnswersOfFreshCaches) {
    // The fixed seed makes the generator draw the same numbers on each run, so a grammar number
    // from a failure message can be looked at again.
    std::mt19937 random(7);
    for (int grammar = 0; grammar < 300; ++grammar) {
        std::vector<OptimizedRule> rules;
        for (const char* name : {"a", "b", "c", "d"}) {
            // A rule that changes the stack now and then, so that both answers occur.
            Expr body = random_body(random, 4);
            // Two thirds of the bodies become the first alternative of a choice, which gives the
            // restorer a place to wrap at the root.
            if (random() % 3 != 0) body = Expr::choice(std::move(body), lit("y"));
            // The trees skip the unroll pass and are converted directly, which works because
            // random_body makes no counted repetitions.
            rules.push_back(OptimizedRule{name, RuleType::Normal, optimized(std::move(body))});
        }
        const OptimizedRuleMap map = to_optimized_hash_map(rules);
        // The set is worked out once from the unwrapped bodies and shared by all rules of the
        // grammar; the loop below wraps clones and so leaves its basis unchanged.
        const restorer::StackChangingRules changing = restorer::stack_changing_rules(rules);
        for (const OptimizedRule& rule : rules) {
            // The reference wraps node by node from the leaves up and looks names up in the map of
            // unwrapped bodies. The mapping uses up its tree, hence the clone.
            const std::string literal = rule.expr.clone()
                                            .map_bottom_up([&map](OptimizedExpr expr) {
                                                return reference::wrap_branching_exprs(std::move(expr), map);
                                            })
                                            .to_string();
            const OptimizedRule fast = restorer::restore_on_err(
                OptimizedRule{rule.name, rule.rule_type, rule.expr.clone()}, changing);
            // The test ends at the first difference, and the message names the grammar and the
            // rule.
            ASSERT_EQ(fast.expr.to_string(), literal) << "grammar " << grammar << ", rule " << rule.name;
        }
    }
}

}  // namespace
}  // namespace torv_meta::optimizer
