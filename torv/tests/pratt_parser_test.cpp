/*
 * Feeds short strings of operators and operands to PrattParser and compares how they come out
 * grouped. pairs_of turns a string into sibling pairs without a grammar or a real parse; the
 * parser then hands those pairs to the mapping functions, which in fully_mapped put parentheses
 * around each operator application, so the resulting string spells out the tree. arithmetic()
 * supplies the operator table that several tests share. Other checks look at the table itself, at
 * the panic messages for malformed sequences, and at chains long enough to exhaust the stack of a
 * recursive parser.
 */
#include <torv/pratt_parser.hpp>

#include <gtest/gtest.h>

#include "expect_panic.hpp"
#include "token_tree.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace pratt_test {

// rule_of yields all of these except group, which the panic test places by hand to get a pair with
// an inner pair.
enum class Rule { operand, plus, times, power, neg, fact, group };

// Declared in Rule's own namespace so that argument-dependent lookup can find it from torv. The
// names end up in the expected texts, as in "plus(0, 1)", so changing one changes the panic
// messages too.
std::string_view rule_name(Rule rule) {
    switch (rule) {
        case Rule::operand: return "operand";
        case Rule::plus: return "plus";
        case Rule::times: return "times";
        case Rule::power: return "power";
        case Rule::neg: return "neg";
        case Rule::fact: return "fact";
        case Rule::group: return "group";
    }
    return "?";
}

}  // namespace pratt_test

namespace torv {
namespace {

using pratt_test::Rule;

Rule rule_of(char symbol) {
    switch (symbol) {
        case '+': return Rule::plus;
        case '*': return Rule::times;
        case '^': return Rule::power;
        case '-': return Rule::neg;
        case '!': return Rule::fact;
        // Any other character counts as an operand, a space or a parenthesis included.
        default: return Rule::operand;
    }
}

// One sibling pair per character of `text`, a letter being an operand.
Pairs<Rule> pairs_of(std::string_view text) {
    std::vector<testing::Node<Rule>> nodes;
    // Each node spans one byte, [i, i + 1), and has no children, so the offsets in a panic message
    // are indexes into the text.
    for (std::size_t i = 0; i < text.size(); ++i) nodes.push_back({rule_of(text[i]), i, i + 1, {}});
    auto queue = testing::queue_of(nodes);
    // Read before the move below: arguments are evaluated in no fixed order, so queue->size()
    // written beside std::move(queue) might look at a queue already moved from.
    const std::size_t length = queue->size();
    return Pairs<Rule>(std::move(queue), text, nullptr, 0, length);
}

// The order of the op() calls is the precedence, loosest first: plus 20, times 30, power 40, neg
// 50, fact 60. Moving a line regroups the expected strings; neg stands above power, for instance,
// which is why "-x^y" gives "((-x)^y)".
PrattParser<Rule> arithmetic() {
    return PrattParser<Rule>()
        .op(Op<Rule>::infix(Rule::plus, Associativity::Left))
        .op(Op<Rule>::infix(Rule::times, Associativity::Left))
        .op(Op<Rule>::infix(Rule::power, Associativity::Right))
        .op(Op<Rule>::prefix(Rule::neg))
        .op(Op<Rule>::postfix(Rule::fact));
}

std::string primary(const Pair<Rule>& pair) { return std::string(pair.as_str()); }

std::string infix(const std::string& left, const Pair<Rule>& op, const std::string& right) {
    return "(" + left + std::string(op.as_str()) + right + ")";
}

// Sets all four mappings, so a panic seen through this helper comes from the order of the pairs
// and not from a missing mapping.
std::string fully_mapped(const PrattParser<Rule>& parser, std::string_view text) {
    return parser.map_primary(primary)
        .map_infix(infix)
        .map_prefix([](const Pair<Rule>& op, const std::string& operand) {
            return "(" + std::string(op.as_str()) + operand + ")";
        })
        .map_postfix([](const std::string& operand, const Pair<Rule>& op) {
            return "(" + operand + std::string(op.as_str()) + ")";
        })
        .parse(pairs_of(text));
}

TEST(PrattParser, LevelsAndFlags) {
    const PrattParser<Rule> empty;
    // An empty parser stands at 10 and an op() call goes up by 10 before it assigns the level, so
    // the first operator gets 20 and the second 30.
    EXPECT_EQ(empty.precedence(), 10u);
    EXPECT_FALSE(empty.has_prefix() || empty.has_postfix() || empty.has_infix());

    const PrattParser<Rule> two = PrattParser<Rule>()
                                      .op(Op<Rule>::infix(Rule::plus, Associativity::Left))
                                      .op(Op<Rule>::infix(Rule::times, Associativity::Left));
    EXPECT_EQ(two.operators().at(Rule::plus).precedence, 20u);
    EXPECT_EQ(two.operators().at(Rule::times).precedence, 30u);
    EXPECT_TRUE(two.has_infix());
    EXPECT_FALSE(two.has_prefix() || two.has_postfix());

    // Giving plus a second time replaces its entry: it takes the level of the third call, 40, and
    // the new associativity, and nothing of level 20 remains.
    const PrattParser<Rule> again = PrattParser<Rule>()
                                        .op(Op<Rule>::infix(Rule::plus, Associativity::Left))
                                        .op(Op<Rule>::infix(Rule::times, Associativity::Left))
                                        .op(Op<Rule>::infix(Rule::plus, Associativity::Right));
    EXPECT_EQ(again.operators().at(Rule::plus).precedence, 40u);
    EXPECT_EQ(again.operators().at(Rule::plus).affix, Affix::infix(Associativity::Right));

    const PrattParser<Rule> chained =
        PrattParser<Rule>().op(Op<Rule>::infix(Rule::plus, Associativity::Left) |
                               Op<Rule>::prefix(Rule::neg) | Op<Rule>::postfix(Rule::fact));
    // A chain joined with | is a single op() call, so the level rises once, from 10 to 20, and the
    // three entries share it.
    EXPECT_EQ(chained.precedence(), 20u);
    EXPECT_EQ(chained.operators().size(), 3u);
    for (const auto& [rule, entry] : chained.operators()) EXPECT_EQ(entry.precedence, 20u);
    EXPECT_TRUE(chained.has_prefix() && chained.has_postfix() && chained.has_infix());
}

TEST(PrattParser, GroupsByPrecedenceAndAssociativity) {
    const PrattParser<Rule> parser = arithmetic();
    // In "x*y^z*w" the power (40) takes y away from the first times (30), and the two times, being
    // left associative, then group from the left: "((x*(y^z))*w)".
    const std::vector<std::pair<std::string_view, std::string_view>> cases = {
        {"x", "x"},
        {"x+y*z", "(x+(y*z))"},
        {"x*y+z", "((x*y)+z)"},
        {"x+y+z", "((x+y)+z)"},
        {"x^y^z", "(x^(y^z))"},
        {"x*y^z*w", "((x*(y^z))*w)"},
        {"-x+y", "((-x)+y)"},
        {"--x", "(-(-x))"},
        {"-x^y", "((-x)^y)"},
        {"x!!", "((x!)!)"},
        {"-x!", "(-(x!))"},
        {"x+y!", "(x+(y!))"},
    };
    for (const auto& [text, grouped] : cases) EXPECT_EQ(fully_mapped(parser, text), grouped) << text;

    // A prefix operator's operand takes in the infix operators of its level and above.
    const PrattParser<Rule> low_prefix = PrattParser<Rule>()
                                             .op(Op<Rule>::infix(Rule::plus, Associativity::Left))
                                             .op(Op<Rule>::prefix(Rule::neg))
                                             .op(Op<Rule>::infix(Rule::power, Associativity::Right));
    // Here neg has level 30, between plus (20) and power (40). Its operand therefore takes in ^
    // and stops at +, whereas arithmetic() would give "(((-x)^y)+z)".
    EXPECT_EQ(fully_mapped(low_prefix, "-x^y+z"), "((-(x^y))+z)");

    // Operators of one level given in a chain group as one.
    const PrattParser<Rule> one_level = PrattParser<Rule>().op(
        Op<Rule>::infix(Rule::plus, Associativity::Left) | Op<Rule>::infix(Rule::times, Associativity::Left));
    // With both at level 20 and left associative, * has no advantage over + and the text groups
    // strictly from left to right.
    EXPECT_EQ(fully_mapped(one_level, "x+y*z+w"), "(((x+y)*z)+w)");
}

// A parser that recursed for each nested operand would need 200000 levels of calls here and would
// most likely crash the test program rather than fail an expectation.
TEST(PrattParser, LongChainsDoNotDeepenTheCallStack) {
    const PrattParser<Rule> parser = arithmetic();
    const std::size_t count = 200000;
    std::string right_chain = "x";
    for (std::size_t i = 0; i < count; ++i) right_chain += "^x";
    std::size_t infix_calls = 0;
    // An operand has depth 0 and an operator one more than its deeper side, so a chain of count
    // operators has depth count. A left-leaning tree would give the same number; the grouping
    // itself is checked in the test above.
    const std::size_t depth = parser.map_primary([](const Pair<Rule>&) { return std::size_t{0}; })
                                  .map_infix([&](std::size_t left, const Pair<Rule>&, std::size_t right) {
                                      ++infix_calls;
                                      return std::max(left, right) + 1;
                                  })
                                  .parse(pairs_of(right_chain));
    EXPECT_EQ(depth, count);
    EXPECT_EQ(infix_calls, count);

    const std::string prefixes = std::string(count, '-') + "x";
    const std::size_t nested = parser.map_primary([](const Pair<Rule>&) { return std::size_t{0}; })
                                   .map_prefix([](const Pair<Rule>&, std::size_t operand) { return operand + 1; })
                                   .parse(pairs_of(prefixes));
    EXPECT_EQ(nested, count);
}

TEST(PrattParser, Panics) {
    const PrattParser<Rule> parser = arithmetic();
    // An operand missing at the start and one missing after an infix operator end in the same
    // message. In "xy" the second pair is no operator at all, while in "x-y" neg is a known
    // operator but a prefix one, which cannot follow an operand; hence the two different texts.
    const std::vector<std::pair<std::string_view, std::string>> cases = {
        {"", "Pratt parsing expects non-empty Pairs"},
        {"x+", "Pratt parsing expects non-empty Pairs"},
        {"+x", "Expected prefix or primary expression, found plus(0, 1)"},
        {"x!x", "Expected operator, found operand(2, 3)"},
        {"xy", "Expected operator, found operand(1, 2)"},
        {"x-y", "Expected postfix or infix expression, found neg(1, 2)"},
    };
    for (const auto& [text, message] : cases) EXPECT_PANIC(fully_mapped(parser, text), message);

    std::vector<std::string> mapped;
    auto logged = [&](const Pair<Rule>& pair) {
        mapped.push_back(pair.to_string());
        return 0;
    };
    EXPECT_PANIC(parser.map_primary(logged).parse(pairs_of("x+y")),
                 "Could not map plus(1, 2), no `.map_infix(...)` specified");
    // Both operands were mapped before the missing infix mapping was noticed. This has to be
    // checked before the next two parses, which append to the same list.
    EXPECT_EQ(mapped, (std::vector<std::string>{"operand(0, 1)", "operand(2, 3)"}));
    EXPECT_PANIC(parser.map_primary(logged).parse(pairs_of("-x")),
                 "Could not map neg(0, 1), no `.map_prefix(...)` specified");
    EXPECT_PANIC(parser.map_primary(logged).parse(pairs_of("x!")),
                 "Could not map fact(1, 2), no `.map_postfix(...)` specified");

    // The pair shows with its inner pairs.
    auto queue = testing::queue_of<Rule>(
        {{Rule::operand, 0, 1, {}}, {Rule::group, 1, 3, {{Rule::operand, 2, 3, {}}}}});
    // The 6 is the end index into the queue, where pairs_of passes the queue's size; it is not the
    // length of the text, which is 4.
    EXPECT_PANIC(parser.map_primary(primary).parse(Pairs<Rule>(queue, "x(y)", nullptr, 0, 6)),
                 "Expected operator, found group(1, 3, [operand(2, 3)])");
}

TEST(PrattParser, SingleOperandNeverCallsInfix) {
    const PrattParser<Rule> parser = arithmetic();
    int infix_calls = 0;
    const std::string result = parser.map_primary(primary)
                                   .map_infix([&](const std::string& left, const Pair<Rule>&, const std::string&) {
                                       ++infix_calls;
                                       return left;
                                   })
                                   .parse(pairs_of("x"));
    EXPECT_EQ(result, "x");
    EXPECT_EQ(infix_calls, 0);
}

}  // namespace
}  // namespace torv
