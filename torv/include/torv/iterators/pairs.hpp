#pragma once

#include <charconv>
#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include <torv/iterators/line_index.hpp>
#include <torv/iterators/token_queue.hpp>
#include <torv/next_iterator.hpp>
#include <torv/panic.hpp>
#include <torv/span.hpp>

// The views of the token queue of one parse: Pair, one matched rule; Pairs, a sequence of
// sibling pairs; FlatPairs, every pair of a range at every depth. They yield each other (a
// pair's inner pairs are Pairs, the pairs of both walks are Pair), so they are defined together.
namespace torv::iterators {

template <class R>
class Pairs;

// One matched rule of a parse: a view of its Start token in the shared queue.
template <class R>
class Pair {
public:
    Pair(SharedTokenQueue<R> queue, std::string_view input,
         std::shared_ptr<const LineIndex> line_index, std::size_t start) noexcept
        : queue_(std::move(queue)), input_(input), start_(start), line_index_(std::move(line_index)) {}

    // The queue index of the pair's End token.
    std::size_t pair() const { return end_index_of_start(*queue_, start_); }

    // The byte offset of the token at queue index `index`.
    std::size_t pos(std::size_t index) const { return token_at(*queue_, index).pos; }

    R as_rule() const {
        const QueueableToken<R>& end = token_at(*queue_, pair());
        if (end.is_start()) unreachable();
        return end.rule;
    }

    std::string_view as_str() const { return as_span().as_str(); }

    Span as_span() const {
        const std::size_t start = pos(start_);
        const std::size_t end = pos(pair());
        if (start > end || end > input_.size()) unreachable();
        return Span::new_internal(input_, start, end);
    }

    // The pair's children.
    Pairs<R> into_inner() const& { return Pairs<R>(queue_, input_, line_index_, start_ + 1, pair()); }
    Pairs<R> into_inner() && {
        const std::size_t end = pair();
        return Pairs<R>(std::move(queue_), input_, std::move(line_index_), start_ + 1, end);
    }

    // `rule(start, end)` without inner pairs, `rule(start, end, [inner, ...])` with them. The
    // tokens are read in queue order, so deep trees need no deep recursion.
    std::string to_string() const {
        const TokenQueue<R>& queue = *queue_;
        const std::size_t last = pair();
        std::string text;
        for (std::size_t index = start_; index <= last; ++index) {
            const QueueableToken<R>& token = token_at(queue, index);
            const bool after_start = index > start_ && token_at(queue, index - 1).is_start();
            if (!token.is_start()) {
                text += after_start ? ")" : "])";
                continue;
            }
            if (index > start_ && !after_start) text += ", ";
            const std::size_t end_index = end_index_of_start(queue, index);
            const QueueableToken<R>& end = token_at(queue, end_index);
            if (end.is_start()) unreachable();
            text += rule_name(end.rule);
            text += '(';
            append_number(text, token.pos);
            text += ", ";
            append_number(text, end.pos);
            if (end_index != index + 1) text += ", [";
        }
        return text;
    }

    friend std::ostream& operator<<(std::ostream& out, const Pair& pair) {
        return out << pair.to_string();
    }

private:
    static void append_number(std::string& text, std::size_t number) {
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof digits, number);
        text.append(digits, result.ptr);
    }

    SharedTokenQueue<R> queue_;
    std::string_view input_;
    std::size_t start_;
    std::shared_ptr<const LineIndex> line_index_;
};

// Every pair of a queue range [start, end) at every depth, in the order of their Start tokens:
// a parent before its children, children before the following siblings. The pairs left are
// counted down from half the tokens of the range: once the walk is inside a pair, the End
// tokens of its parents still lie ahead, so the rest of the range no longer tells.
template <class R>
class FlatPairs {
public:
    FlatPairs(SharedTokenQueue<R> queue, std::string_view input,
              std::shared_ptr<const LineIndex> line_index, std::size_t start, std::size_t end) noexcept
        : queue_(std::move(queue)), input_(input), start_(start), end_(end),
          pair_count_(start < end ? (end - start) / 2 : 0), line_index_(std::move(line_index)) {}

    std::optional<Pair<R>> next() {
        if (start_ >= end_) return std::nullopt;
        Pair<R> pair(queue_, input_, line_index_, start_);
        next_start();
        return pair;
    }

    // Moves past the pair at `start` to the next Start token, or to the end of the range.
    void next_start() {
        if (start_ >= end_) return;
        if (pair_count_ > 0) --pair_count_;
        do {
            ++start_;
        } while (start_ < end_ && !is_start(start_));
    }

    bool is_start(std::size_t index) const { return token_at(*queue_, index).is_start(); }

    // The number of pairs not yet yielded.
    std::size_t len() const noexcept { return pair_count_; }
    std::pair<std::size_t, std::optional<std::size_t>> size_hint() const noexcept {
        return {len(), len()};
    }

    NextIterator<FlatPairs> begin() { return NextIterator<FlatPairs>(this); }
    std::default_sentinel_t end() const noexcept { return {}; }

private:
    SharedTokenQueue<R> queue_;
    std::string_view input_;
    std::size_t start_;
    std::size_t end_;
    std::size_t pair_count_;
    std::shared_ptr<const LineIndex> line_index_;
};

// The sibling pairs of a queue range [start, end), yielded in order; each step hops over a
// whole subtree.
template <class R>
class Pairs {
public:
    // Without a line index, one is built over the input up to the last token of the queue.
    // The pairs are counted at once, which walks the range and panics where it is broken.
    Pairs(SharedTokenQueue<R> queue, std::string_view input,
          std::shared_ptr<const LineIndex> line_index, std::size_t start, std::size_t end)
        : Pairs(well_formed, std::move(queue), input, std::move(line_index), start, end) {
        static_cast<void>(len());
    }

    // The same over a queue that a parse has just made, whole: its pairs are counted only
    // when asked for, a walk over every top-level pair that most uses never need.
    struct WellFormed {};
    static constexpr WellFormed well_formed{};
    Pairs(WellFormed, SharedTokenQueue<R> queue, std::string_view input,
          std::shared_ptr<const LineIndex> line_index, std::size_t start, std::size_t end)
        : queue_(std::move(queue)), input_(input), start_(start), end_(end),
          line_index_(std::move(line_index)) {
        if (!line_index_) {
            const std::size_t last_pos = queue_->empty() ? 0 : queue_->back().pos;
            line_index_ = std::make_shared<const LineIndex>(input_.substr(0, last_pos));
        }
    }

    std::optional<Pair<R>> next() {
        if (start_ >= end_) return std::nullopt;
        Pair<R> pair(queue_, input_, line_index_, start_);
        start_ = end_index_of_start(*queue_, start_) + 1;
        if (pair_count_) --*pair_count_;
        return pair;
    }

    std::optional<Pair<R>> peek() const {
        if (start_ >= end_) return std::nullopt;
        return Pair<R>(queue_, input_, line_index_, start_);
    }

    // The queue index of the End token of the next pair.
    std::size_t pair() const { return end_index_of_start(*queue_, start_); }

    // The number of pairs not yet yielded.
    std::size_t len() const {
        if (!pair_count_) {
            std::size_t count = 0;
            for (std::size_t index = start_; index < end_; index = end_index_of_start(*queue_, index) + 1)
                ++count;
            pair_count_ = count;
        }
        return *pair_count_;
    }
    std::pair<std::size_t, std::optional<std::size_t>> size_hint() const {
        const std::size_t count = len();
        return {count, count};
    }

    // Every pair of the not yet yielded range, at every depth.
    FlatPairs<R> flatten() const& { return FlatPairs<R>(queue_, input_, line_index_, start_, end_); }
    FlatPairs<R> flatten() && {
        return FlatPairs<R>(std::move(queue_), input_, std::move(line_index_), start_, end_);
    }

    const std::shared_ptr<const LineIndex>& line_index() const noexcept { return line_index_; }

    NextIterator<Pairs> begin() { return NextIterator<Pairs>(this); }
    std::default_sentinel_t end() const noexcept { return {}; }

private:
    SharedTokenQueue<R> queue_;
    std::string_view input_;
    std::size_t start_;
    std::size_t end_;
    mutable std::optional<std::size_t> pair_count_;
    std::shared_ptr<const LineIndex> line_index_;
};

}  // namespace torv::iterators

namespace torv {
using iterators::FlatPairs;
using iterators::Pair;
using iterators::Pairs;
}  // namespace torv
