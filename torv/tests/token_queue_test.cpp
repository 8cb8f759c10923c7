#include <torv/internal/queue_storage.hpp>
#include <torv/iterators/token_queue.hpp>
#include <torv/parser_state.hpp>
#include <torv/state.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <thread>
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

// The storage of a dropped queue is the thread's for its next queue that fits in it; of two, it
// keeps the larger.
TEST(TokenQueue, TheNextQueueOfTheThreadReusesTheStorageOfTheLastOne) {
    const void* large = nullptr;
    {
        Queue first;
        first.reserve(4000);
        Queue second;
        second.reserve(1000);
        EXPECT_NE(first.data(), second.data());
        large = first.data();
        for (std::size_t pos = 0; pos < 1000; ++pos) {
            first.push_back(Token::start(0, pos));
            second.push_back(Token::start(0, pos + 1));
        }
        EXPECT_EQ(first[999].pos, 999u);
        EXPECT_EQ(second[999].pos, 1000u);
    }
    EXPECT_EQ(internal::kept_queue_storage().data, large);

    Queue next;
    next.reserve(3000);
    EXPECT_EQ(next.data(), large);
    EXPECT_GE(next.capacity(), 4000u);
    EXPECT_EQ(internal::kept_queue_storage().data, nullptr);
    Queue larger;
    larger.reserve(5000);
    EXPECT_NE(larger.data(), large);
}

enum class ListRule : std::uint8_t { list, item };
std::string_view rule_name(ListRule rule) { return rule == ListRule::list ? "list" : "item"; }

// list = { "[" ~ item* ~ "]" }, item = { "x" }
bool list(ParserState<ListRule>& state) {
    return state.rule(ListRule::list, [](auto& s) {
        return s.sequence([](auto& q) {
            return q.match_string("[") &&
                   q.repeat([](auto& r) { return r.rule(ListRule::item, [](auto& i) { return i.match_string("x"); }); }) &&
                   q.match_string("]");
        });
    });
}

// Two parses whose pairs live at once have queues of their own; once both are dropped, the next
// parse writes into the storage of one of them.
TEST(TokenQueue, ParsesWhosePairsLiveAtOnceShareNoStorage) {
    const std::string first_input = "[" + std::string(3000, 'x') + "]";
    const std::string second_input = "[xx]";
    std::optional first = state<ListRule>(first_input, list).value();
    std::optional second = state<ListRule>(second_input, list).value();
    EXPECT_EQ(first->flatten().len(), 3001u);
    EXPECT_EQ(second->flatten().len(), 3u);
    EXPECT_EQ(first->next()->as_str(), first_input);

    first.reset();
    const void* kept = internal::kept_queue_storage().data;
    ASSERT_NE(kept, nullptr);
    second.reset();
    EXPECT_EQ(internal::kept_queue_storage().data, kept);  // the larger stays

    auto third = state<ListRule>(second_input, list);
    EXPECT_EQ(internal::kept_queue_storage().data, nullptr);
    ASSERT_TRUE(third.is_ok());
    EXPECT_EQ(third.value().next()->to_string(), "list(0, 4, [item(1, 2), item(2, 3)])");
}

// A process keeps at most the bound in all its threads; a block past it keeps counting the bound
// only, its pages past the bound given back.
TEST(TokenQueue, WhatAProcessKeepsIsBounded) {
    constexpr std::size_t limit_tokens = internal::kept_queue_storage_limit / sizeof(Token);
    { Queue huge; huge.reserve(limit_tokens + limit_tokens / 2); }
    ASSERT_NE(internal::kept_queue_storage().data, nullptr);
    EXPECT_EQ(internal::kept_queue_storage_bytes(), internal::kept_queue_storage_limit);

    const auto keeps_its_queue = [] {
        bool kept = false;
        std::thread other([&kept] {
            { Queue queue; queue.reserve(1000); }
            kept = internal::kept_queue_storage().data != nullptr;
        });
        other.join();
        return kept;
    };
    EXPECT_FALSE(keeps_its_queue());
    {
        Queue taken;
        taken.reserve(10);
        EXPECT_EQ(internal::kept_queue_storage_bytes(), 0u);
        EXPECT_TRUE(keeps_its_queue());
        EXPECT_EQ(internal::kept_queue_storage_bytes(), 0u);  // freed as the thread ended
    }
    EXPECT_EQ(internal::kept_queue_storage_bytes(), internal::kept_queue_storage_limit);
}

}  // namespace
}  // namespace torv
