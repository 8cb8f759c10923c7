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

}  // namespace torv::iterators

namespace torv {
using iterators::FlatPairs;
}  // namespace torv
