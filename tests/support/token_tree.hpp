/*
 * Flattens hand-written rule trees depth first into one token queue, in which the start and end
 * tokens of a rule hold each other's index.
 */
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <torv/iterators/token_queue.hpp>

namespace torv::testing {

// A matched rule written as a tree, turned into the token queue a parse would leave.
template <class R>
struct Node {
    R rule;
    std::size_t start;
    std::size_t end;
    std::vector<Node> children;
};

template <class R>
void append_tokens(iterators::TokenQueue<R>& queue, const Node<R>& node) {
    const std::size_t start_index = queue.size();
    // The 0 is a placeholder: the end token's index is known only once the children are appended.
    queue.push_back(QueueableToken<R>::start(0, node.start));
    for (const Node<R>& child : node.children) append_tokens(queue, child);
    // A parent with one leaf gives start 0, start 1, end 2, end 3, so the parent's start gets 3.
    queue[start_index].set_end_index(queue.size());
    queue.push_back(QueueableToken<R>::end(start_index, node.rule, node.end));
}

template <class R>
iterators::SharedTokenQueue<R> queue_of(const std::vector<Node<R>>& nodes) {
    auto queue = std::make_shared<iterators::TokenQueue<R>>();
    for (const Node<R>& node : nodes) append_tokens(*queue, node);
    return queue;
}

}  // namespace torv::testing
