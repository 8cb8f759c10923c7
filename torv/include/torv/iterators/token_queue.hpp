#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <torv/iterators/queueable_token.hpp>
#include <torv/panic.hpp>

namespace torv::iterators {

template <class R>
using TokenQueue = std::vector<QueueableToken<R>>;

// The frozen queue of one parse, shared by all of its views.
template <class R>
using SharedTokenQueue = std::shared_ptr<const TokenQueue<R>>;

// The token at `index`; an index past the queue is a broken view.
template <class R>
const QueueableToken<R>& token_at(const TokenQueue<R>& queue, std::size_t index) {
    if (index >= queue.size()) unreachable();
    return queue[index];
}

// The index of the End that belongs to the Start at `index`. It must lie after the Start and
// inside the queue, so that a walk hopping from Start to End always moves forward.
template <class R>
std::size_t end_index_of_start(const TokenQueue<R>& queue, std::size_t index) {
    const QueueableToken<R>& token = token_at(queue, index);
    if (!token.is_start()) unreachable();
    const std::size_t end = token.end_index();
    if (end <= index || end >= queue.size()) unreachable();
    return end;
}

}  // namespace torv::iterators
