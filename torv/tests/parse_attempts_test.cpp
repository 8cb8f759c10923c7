/*
 * Feeds token attempts and rule exits to ParseAttempts by hand, without a parser, and compares its
 * token lists, call stacks and max_pos after each step. Calls build up on one object, so an
 * expectation depends on the calls before it. A new object takes up the error detail switch as it
 * stands, so the switch has to be set before construction.
 */
#include <torv/parse_attempts.hpp>

#include <gtest/gtest.h>

namespace torv {
namespace {

enum class Rule : unsigned char { a, b };

// The switch outlives a test, so TearDown clears it; SwitchOffByDefault would otherwise depend on
// the order of the tests.
struct DetailOn : ::testing::Test {
    void SetUp() override { set_error_detail(true); }
    void TearDown() override { set_error_detail(false); }
};

using Stack = RulesCallStack<Rule>;
const parsing_token::Literal x{"x"}, y{"y"};

TEST(ParseAttempts, SwitchOffByDefault) {
    const ParseAttempts<Rule> attempts;
    EXPECT_FALSE(attempts.enabled);
    EXPECT_EQ(attempts.max_pos, 0u);
}

TEST_F(DetailOn, TokensAtTheFarthestOffset) {
    ParseAttempts<Rule> attempts;
    ASSERT_TRUE(attempts.enabled);
    // The offsets are the start and end of the attempt, equal for a token that failed. The last
    // argument marks a negative lookahead.
    attempts.try_add_new_token(x, 3, 3, false);
    EXPECT_EQ(attempts.max_pos, 3u);
    EXPECT_EQ(attempts.expected_tokens, std::vector<ParsingToken>{x});
    EXPECT_EQ(attempts.call_stacks, std::vector<Stack>{Stack(ParseAttempt<Rule>::token())});
    attempts.try_add_new_token(y, 3, 3, false);
    EXPECT_EQ(attempts.expected_tokens, (std::vector<ParsingToken>{x, y}));
    EXPECT_EQ(attempts.call_stacks_number(), 2u);
    attempts.try_add_new_token(y, 1, 1, false);  // below max_pos: nothing changes
    EXPECT_EQ(attempts.expected_tokens.size(), 2u);
    EXPECT_EQ(attempts.call_stacks_number(), 2u);
}

TEST_F(DetailOn, NegativeLookaheadTokens) {
    ParseAttempts<Rule> attempts;
    attempts.try_add_new_token(x, 4, 4, false);
    attempts.try_add_new_token(y, 2, 6, true);  // crosses max_pos: no stack, max_pos stays
    EXPECT_EQ(attempts.unexpected_tokens, std::vector<ParsingToken>{y});
    EXPECT_EQ(attempts.call_stacks_number(), 1u);
    EXPECT_EQ(attempts.max_pos, 4u);
    attempts.try_add_new_token(y, 5, 6, true);  // starts past max_pos: not recorded
    EXPECT_EQ(attempts.unexpected_tokens.size(), 1u);
    attempts.try_add_new_token(x, 2, 4, true);  // ends at max_pos: recorded with a stack
    EXPECT_EQ(attempts.unexpected_tokens.size(), 2u);
    EXPECT_EQ(attempts.call_stacks_number(), 2u);
}

TEST_F(DetailOn, FoldingCallStacksUnderARule) {
    ParseAttempts<Rule> three;
    // Up to three stacks keep b and gain a as their parent. The four below collapse into a single
    // stack of a.
    for (int i = 0; i < 3; ++i) three.call_stacks.emplace_back(ParseAttempt<Rule>::rule(Rule::b));
    three.try_add_new_stack_rule(Rule::a, 0);
    ASSERT_EQ(three.call_stacks_number(), 3u);
    for (const Stack& stack : three.call_stacks) {
        EXPECT_EQ(stack.innermost_attempt, ParseAttempt<Rule>::rule(Rule::b));
        EXPECT_EQ(stack.parent_rule, Rule::a);
    }

    ParseAttempts<Rule> four;
    four.call_stacks.emplace_back(ParseAttempt<Rule>::token());  // before start: untouched
    for (int i = 0; i < 4; ++i) four.call_stacks.emplace_back(ParseAttempt<Rule>::rule(Rule::b));
    four.try_add_new_stack_rule(Rule::a, 1);
    EXPECT_EQ(four.call_stacks,
              (std::vector<Stack>{Stack(ParseAttempt<Rule>::token()), Stack(ParseAttempt<Rule>::rule(Rule::a))}));

    ParseAttempts<Rule> tokens;
    // Bare token attempts take the enclosing rule itself rather than a parent, and the two become
    // one stack of b.
    tokens.call_stacks.emplace_back(ParseAttempt<Rule>::token());
    tokens.call_stacks.emplace_back(ParseAttempt<Rule>::token());
    tokens.try_add_new_stack_rule(Rule::b, 0);
    EXPECT_EQ(tokens.call_stacks, std::vector<Stack>{Stack(ParseAttempt<Rule>::rule(Rule::b))});
}

}  // namespace
}  // namespace torv
