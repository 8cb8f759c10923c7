#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include <torv/iterators/line_index.hpp>
#include <torv/iterators/pair.hpp>
#include <torv/iterators/token_queue.hpp>
#include <torv/next_iterator.hpp>

namespace torv::iterators {

template <class R>
class FlatPairs;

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
using iterators::Pairs;
}  // namespace torv

#include <torv/iterators/flat_pairs.hpp>
