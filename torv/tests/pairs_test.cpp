/*
 * Tests the views over a token queue: Pairs walks siblings, Pair stands for one node, and
 * FlatPairs walks the whole tree, parents first. Node trees become queues through pairs_of, while
 * pairs_over takes a handwritten queue and a token range for the deep tree and the broken queues.
 * A Start token holds the index of its End and an End the index of its Start, and the expected
 * lengths and indexes follow from that layout.
 */
#include <torv/iterators/pairs.hpp>
#include <torv/iterators/line_index.hpp>

#include <gtest/gtest.h>

#include "expect_panic.hpp"
#include "token_tree.hpp"

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace views_test {

// Lives outside torv together with rule_name, so that templates in torv can find the names by
// argument-dependent lookup.
enum class Rule { expression, term, identifier, a, b };

std::string_view rule_name(Rule rule) {
    switch (rule) {
        case Rule::expression: return "expression";
        case Rule::term: return "term";
        case Rule::identifier: return "identifier";
        case Rule::a: return "a";
        case Rule::b: return "b";
    }
    return "?";
}

}  // namespace views_test

namespace torv {
namespace {

using views_test::Rule;
using Node = testing::Node<Rule>;
using Queue = iterators::TokenQueue<Rule>;
using Token = QueueableToken<Rule>;

Pairs<Rule> pairs_of(std::string_view input, const std::vector<Node>& nodes) {
    auto queue = testing::queue_of(nodes);
    // Read before the move: arguments are evaluated in no fixed order, so inside the call the
    // pointer could already be empty.
    const std::size_t length = queue->size();
    return Pairs<Rule>(std::move(queue), input, nullptr, 0, length);
}

// The range counts tokens, not bytes of the fixed six-byte input, and may be wrong on purpose.
Pairs<Rule> pairs_over(Queue queue, std::size_t start, std::size_t end) {
    return Pairs<Rule>(std::make_shared<const Queue>(std::move(queue)), "abcdef", nullptr, start, end);
}

// An lvalue is bound, not copied, so the walk uses up the caller's own view, as the length of 0
// after shown(flat) proves.
template <class Walk>
std::vector<std::string> shown(Walk&& walk) {
    std::vector<std::string> texts;
    for (const Pair<Rule>& pair : walk) texts.push_back(pair.to_string());
    return texts;
}

using Starts = std::vector<std::size_t>;

// Offset 0 is a line start even for empty text, and each feed adds the offset after it, so a final
// feed adds one equal to the size: "a\nb\n" gives 0, 2, 4. In the first block case the feeds at
// 15, 16 and 31 touch block edges and the one at 35 lies in the tail.
TEST(LineIndex, LineStarts) {
    const std::vector<std::pair<std::string_view, Starts>> cases = {
        {"", {0}},
        {"abc", {0}},
        {"a\nb\n", {0, 2, 4}},
        {"\n\n", {0, 1, 2}},
        {"\xC3\xA9\nx", {0, 3}},
        {"a\r\nb", {0, 3}},
        // Feeds at both ends of sixteen-byte blocks, and in the bytes after the last block.
        {"0123456789abcde\n\n123456789abcde\nxyz\n", {0, 16, 17, 32, 36}},
        {std::string_view("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcde\n"
                          "abcdef0123456789abcdef\n"),
         {0, 64, 87}},
    };
    for (const auto& [text, starts] : cases) EXPECT_EQ(LineIndex(text).line_starts(), starts) << text;
}

TEST(Pairs, BuildsLineIndexUpToTheLastTokenOfTheWholeQueue) {
    const std::string_view input = "a\nb\n";
    EXPECT_EQ(pairs_of(input, {{Rule::a, 0, 4, {}}}).line_index()->line_starts(), (Starts{0, 2, 4}));
    EXPECT_EQ(pairs_of(input, {{Rule::a, 0, 1, {}}}).line_index()->line_starts(), Starts{0});

    // A range over the first pair still reads the last token of the queue.
    auto queue = testing::queue_of<Rule>({{Rule::a, 0, 1, {}}, {Rule::b, 1, 4, {}}});
    EXPECT_EQ(Pairs<Rule>(queue, input, nullptr, 0, 2).line_index()->line_starts(),
              (Starts{0, 2, 4}));
}

TEST(Pairs, EmptyQueueYieldsNothing) {
    Pairs<Rule> pairs = pairs_of("", {});
    EXPECT_EQ(pairs.len(), 0u);
    EXPECT_FALSE(pairs.peek());
    EXPECT_FALSE(pairs.next());
    // There is no last token to read a position from, yet the first line must still be there.
    EXPECT_EQ(pairs.line_index()->line_starts(), Starts{0});
    EXPECT_EQ(pairs.flatten().len(), 0u);
}

// Brackets appear only around children. The input is empty although the positions are not, so the
// display must work from tokens alone; the last case needs positions wider than 32 bits.
TEST(Pair, Display) {
    const std::vector<std::pair<Node, std::string>> cases = {
        {{Rule::identifier, 2, 3, {}}, "identifier(2, 3)"},
        {{Rule::expression, 0, 5, {{Rule::term, 0, 1, {}}}}, "expression(0, 5, [term(0, 1)])"},
        {{Rule::a, 0, 9, {{Rule::b, 0, 3, {{Rule::term, 0, 1, {}}, {Rule::term, 2, 3, {}}}},
                          {Rule::identifier, 4, 9, {}}}},
         "a(0, 9, [b(0, 3, [term(0, 1), term(2, 3)]), identifier(4, 9)])"},
        {{Rule::a, 0, 2, {{Rule::b, 0, 2, {{Rule::b, 0, 2, {{Rule::b, 1, 1, {}}}}}}}},
         "a(0, 2, [b(0, 2, [b(0, 2, [b(1, 1)])])])"},
        {{Rule::a, 0, 12345678901, {}}, "a(0, 12345678901)"},
    };
    for (const auto& [node, text] : cases) {
        const Pair<Rule> pair = *pairs_of("", {node}).next();
        EXPECT_EQ(pair.to_string(), text);
        std::ostringstream out;
        out << pair;
        EXPECT_EQ(out.str(), text);
    }
}

// A call per level could exhaust the stack at this depth. Start i is closed by token 2 * depth - 1
// - i: for a depth of 2 the tokens point to 3, 2, 1, 0 and the text is b(0, 0, [b(0, 0)]).
TEST(Pair, DisplayOfADeepTreeNeedsNoDeepRecursion) {
    const std::size_t depth = 200000;
    Queue queue;
    for (std::size_t i = 0; i < depth; ++i) queue.push_back(Token::start(2 * depth - 1 - i, 0));
    for (std::size_t i = 0; i < depth; ++i) queue.push_back(Token::end(depth - 1 - i, Rule::b, 0));
    const std::string text = pairs_over(std::move(queue), 0, 2 * depth).next()->to_string();
    std::string expected;
    for (std::size_t i = 1; i < depth; ++i) expected += "b(0, 0, [";
    expected += "b(0, 0)";
    for (std::size_t i = 1; i < depth; ++i) expected += "])";
    EXPECT_EQ(text, expected);
}

TEST(Pair, RuleTextAndSpan) {
    const std::string_view input = "ab cd";
    Pairs<Rule> pairs = pairs_of(input, {{Rule::expression, 0, 5, {{Rule::term, 3, 5, {}}}},
                                         {Rule::identifier, 5, 5, {}}});
    const Pair<Rule> expression = *pairs.next();
    EXPECT_EQ(expression.as_rule(), Rule::expression);
    EXPECT_EQ(expression.as_str(), "ab cd");
    // The tokens are expression, term, end of term, end of expression, so the End index is 3. The
    // next line asks for the input position of token 1, where term starts, which is also 3.
    EXPECT_EQ(expression.pair(), 3u);
    EXPECT_EQ(expression.pos(1), 3u);
    const Span span = expression.as_span();
    EXPECT_EQ(span.start(), 0u);
    EXPECT_EQ(span.end(), 5u);
    EXPECT_TRUE(same_input(span.input(), input));

    const Pair<Rule> term = *expression.into_inner().next();
    EXPECT_EQ(term.as_rule(), Rule::term);
    EXPECT_EQ(term.as_str(), "cd");

    const Pair<Rule> empty = *pairs.next();
    EXPECT_EQ(empty.as_str(), "");
    EXPECT_EQ(empty.into_inner().len(), 0u);
    EXPECT_FALSE(empty.into_inner().next());
}

// Only the top level counts: the queue holds six pairs in twelve tokens, but the length starts at
// 3. Both bounds of the size hint are exact.
TEST(Pairs, LenFallsWithEachPairAndSizeHintAgrees) {
    Pairs<Rule> pairs = pairs_of("", {{Rule::a, 0, 0, {{Rule::b, 0, 0, {}}}},
                                      {Rule::a, 0, 0, {}},
                                      {Rule::b, 0, 0, {{Rule::a, 0, 0, {}}, {Rule::a, 0, 0, {}}}}});
    for (std::size_t left = 3; left > 0; --left) {
        EXPECT_EQ(pairs.len(), left);
        EXPECT_EQ(pairs.size_hint(), (std::pair{left, std::optional{left}}));
        ASSERT_TRUE(pairs.next());
    }
    EXPECT_EQ(pairs.len(), 0u);
    EXPECT_EQ(pairs.size_hint(), (std::pair{std::size_t{0}, std::optional<std::size_t>{0}}));
    EXPECT_FALSE(pairs.next());
}

TEST(Pairs, PeekChangesNothingAndCopiesIterateIndependently) {
    Pairs<Rule> pairs = pairs_of("", {{Rule::a, 0, 1, {}}, {Rule::b, 1, 2, {}}});
    EXPECT_EQ(pairs.peek()->to_string(), "a(0, 1)");
    EXPECT_EQ(pairs.peek()->to_string(), "a(0, 1)");
    EXPECT_EQ(pairs.len(), 2u);

    Pairs<Rule> copy = pairs;
    EXPECT_EQ(pairs.next()->to_string(), "a(0, 1)");
    EXPECT_EQ(pairs.next()->to_string(), "b(1, 2)");
    EXPECT_FALSE(pairs.next());
    EXPECT_EQ(copy.len(), 2u);
    EXPECT_EQ(shown(copy), (std::vector<std::string>{"a(0, 1)", "b(1, 2)"}));
}

// Compares addresses, not contents: a view that built an equal index of its own would fail. pairs
// stays in scope and holds the index the raw pointer refers to.
TEST(Pairs, EveryViewSharesOneLineIndex) {
    Pairs<Rule> pairs = pairs_of("x\ny", {{Rule::a, 0, 3, {{Rule::b, 0, 1, {{Rule::term, 0, 1, {}}}}}}});
    const LineIndex* index = pairs.line_index().get();
    const Pair<Rule> top = *pairs.peek();
    EXPECT_EQ(top.into_inner().line_index().get(), index);
    EXPECT_EQ(Pair<Rule>(top).into_inner().next()->into_inner().line_index().get(), index);
    FlatPairs<Rule> flat = pairs.flatten();
    flat.next();
    EXPECT_EQ(flat.next()->into_inner().line_index().get(), index);
}

TEST(FlatPairs, WalksParentsBeforeChildrenBeforeSiblings) {
    Pairs<Rule> pairs = pairs_of("", {{Rule::a, 0, 2, {{Rule::term, 0, 1, {}}}},
                                      {Rule::b, 2, 4, {{Rule::identifier, 3, 4, {}}}}});
    // Flattening does not advance pairs, so the next() further down still takes the first
    // top-level pair.
    FlatPairs<Rule> flat = pairs.flatten();
    EXPECT_EQ(flat.len(), 4u);
    EXPECT_EQ(flat.size_hint(), (std::pair{std::size_t{4}, std::optional<std::size_t>{4}}));
    const std::vector<std::string> texts = shown(flat);
    EXPECT_EQ(texts, (std::vector<std::string>{"a(0, 2, [term(0, 1)])", "term(0, 1)",
                                               "b(2, 4, [identifier(3, 4)])", "identifier(3, 4)"}));
    EXPECT_EQ(flat.len(), 0u);

    // Flattening after a step covers only the pairs not yet yielded.
    pairs.next();
    EXPECT_EQ(shown(pairs.flatten()),
              (std::vector<std::string>{"b(2, 4, [identifier(3, 4)])", "identifier(3, 4)"}));
}

TEST(FlatPairs, LenCountsThePairsLeft) {
    FlatPairs<Rule> flat =
        pairs_of("", {{Rule::a, 0, 0, {{Rule::b, 0, 0, {{Rule::term, 0, 0, {}}}}}}}).flatten();
    for (std::size_t left = 3; left > 0; --left) {
        EXPECT_EQ(flat.len(), left);
        ASSERT_TRUE(flat.next());
    }
    EXPECT_EQ(flat.len(), 0u);
    EXPECT_FALSE(flat.next());
    // Asks about any token of the queue, even after the walk has ended: 0 is the first Start and 5
    // the last End.
    EXPECT_TRUE(flat.is_start(0));
    EXPECT_FALSE(flat.is_start(5));
}

// Queues that the parser state never leaves: every view refuses them instead of reading past
// the queue or looping.
TEST(Views, BrokenQueuesPanic) {
    const std::string_view unreachable = "internal error: entered unreachable code";
    const Queue end_first = {Token::end(1, Rule::a, 0), Token::start(0, 0)};
    // Here the constructor itself panics, as it does for the next three ranges; nothing has been
    // read from the view yet.
    EXPECT_PANIC(pairs_over(end_first, 0, 2), unreachable);

    const Queue one_pair = {Token::start(1, 0), Token::end(0, Rule::a, 1)};
    EXPECT_PANIC(pairs_over(one_pair, 0, 3), unreachable);  // range past the queue

    const Queue backwards = {Token::start(1, 0), Token::end(0, Rule::a, 1), Token::start(2, 0)};
    EXPECT_PANIC(pairs_over(backwards, 0, 3), unreachable);  // End index not after its Start
    const Queue end_past_queue = {Token::start(7, 0), Token::end(0, Rule::a, 1)};
    EXPECT_PANIC(pairs_over(end_past_queue, 0, 2), unreachable);

    // Token 0 names token 1 as its End, an index that is in range and after it, so construction
    // and next() succeed. Only reading the rule finds that token 1 is another Start.
    const Queue start_at_end = {Token::start(1, 0), Token::start(0, 1)};
    const Pair<Rule> pair = *pairs_over(start_at_end, 0, 2).next();
    EXPECT_PANIC(pair.as_rule(), unreachable);
    EXPECT_PANIC(pair.to_string(), unreachable);
    EXPECT_PANIC(pair.pos(2), unreachable);

    const auto shared = std::make_shared<const Queue>(one_pair);
    // A Pair is constructed without a check and panics on first use: index 2 is past the queue,
    // and index 1 below is an End where a Start is needed.
    const Pair<Rule> past(shared, "ab", nullptr, 2);
    EXPECT_PANIC(past.pair(), unreachable);
    const Pair<Rule> on_end(shared, "ab", nullptr, 1);
    EXPECT_PANIC(on_end.pair(), unreachable);
    EXPECT_PANIC(on_end.into_inner(), unreachable);

    // The tokens match, so next() works; the end at 9 is refused only when the text is cut from
    // the six-byte input.
    const Queue past_input = {Token::start(1, 0), Token::end(0, Rule::a, 9)};
    const Pair<Rule> long_pair = *pairs_over(past_input, 0, 2).next();
    EXPECT_PANIC(long_pair.as_str(), unreachable);

    // Unlike Pairs, this view accepts a range past the queue when constructed and refuses it on
    // the first step.
    FlatPairs<Rule> flat(shared, "ab", nullptr, 0, 4);
    EXPECT_PANIC(flat.next(), unreachable);
}

}  // namespace
}  // namespace torv
