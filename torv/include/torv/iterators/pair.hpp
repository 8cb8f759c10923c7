#pragma once

#include <charconv>
#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include <torv/iterators/line_index.hpp>
#include <torv/iterators/token_queue.hpp>
#include <torv/panic.hpp>
#include <torv/span.hpp>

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

}  // namespace torv::iterators

namespace torv {
using iterators::Pair;
}  // namespace torv

#include <torv/iterators/pairs.hpp>
