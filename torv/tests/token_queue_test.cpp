#include <torv/iterators/token_queue.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "expect_panic.hpp"

namespace torv {
namespace {

enum class Rule : std::uint8_t { a, b };

using Queue = iterators::TokenQueue<Rule>;
using Token = QueueableToken<Rule>;

std::vector<std::size_t> positions(const Queue& queue) {
    std::vector<std::size_t> out;
    for (const Token& token : queue) out.push_back(token.pos);
    return out;
}

TEST(TokenQueue, GrowsKeepingItsTokens) {
    Queue queue;
    for (std::size_t pos = 0; pos < 100; ++pos) queue.push_back(Token::start(0, pos));
    ASSERT_EQ(queue.size(), 100u);
    EXPECT_GE(queue.capacity(), 100u);
    for (std::size_t pos = 0; pos < 100; ++pos) EXPECT_EQ(queue[pos].pos, pos);
    EXPECT_EQ(queue.back().pos, 99u);

    // A token of the queue itself, appended just as the queue must grow.
    while (queue.size() < queue.capacity()) queue.push_back(Token::start(0, 1000));
    queue.push_back(queue[0]);
    EXPECT_EQ(queue.back().pos, 0u);
}

// Cutting back drops the tokens from the length on and never lengthens the queue; appending
// then overwrites what was dropped.
TEST(TokenQueue, TruncateCutsBackOnly) {
    Queue queue = {Token::start(1, 0), Token::end(0, Rule::a, 1), Token::start(3, 2)};
    queue.truncate(5);
    EXPECT_EQ(positions(queue), (std::vector<std::size_t>{0, 1, 2}));
    queue.truncate(1);
    EXPECT_EQ(positions(queue), (std::vector<std::size_t>{0}));
    queue.push_back(Token::end(0, Rule::b, 7));
    EXPECT_EQ(positions(queue), (std::vector<std::size_t>{0, 7}));
    EXPECT_EQ(queue[1].rule, Rule::b);
    queue.truncate(0);
    EXPECT_TRUE(queue.empty());
}

TEST(TokenQueue, CopiesAreIndependentAndMovesLeaveAnEmptyQueue) {
    Queue original = {Token::start(1, 0), Token::end(0, Rule::a, 4)};
    Queue copy = original;
    copy.truncate(1);
    EXPECT_EQ(positions(original), (std::vector<std::size_t>{0, 4}));
    EXPECT_EQ(positions(copy), (std::vector<std::size_t>{0}));

    Queue moved = std::move(original);
    EXPECT_EQ(positions(moved), (std::vector<std::size_t>{0, 4}));
    EXPECT_TRUE(original.empty());  // a queue moved from is left empty
    original = moved;
    EXPECT_EQ(positions(original), (std::vector<std::size_t>{0, 4}));
}

// A token keeps the index of its pair in 32 bits, so no queue may grow past that many.
TEST(TokenQueue, RefusesToHoldMoreTokensThanAnIndexReaches) {
    Queue queue;
    EXPECT_PANIC(queue.reserve(Token::max_queue_length + 1), "a parse cannot queue more than 4294967295 tokens");
    EXPECT_EQ(queue.capacity(), 0u);
}

}  // namespace
}  // namespace torv
