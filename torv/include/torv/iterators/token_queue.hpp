#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include <torv/internal/queue_storage.hpp>
#include <torv/iterators/queueable_token.hpp>
#include <torv/panic.hpp>

namespace torv::iterators {

// The tokens of one parse in the order they were queued: a growable array that keeps its
// length as a count, so that a rule notes the length with one load, cuts the queue back to it
// with a compare and a store, and appends with a compare and the stores. Tokens are plain
// data: growing copies bytes, and nothing is written to the reserved space before a token goes
// there. Its storage comes from, and goes back to, the block that a thread keeps for its next
// queue (internal/queue_storage.hpp), so that a parse after a large one writes to warm pages.
template <class R>
class TokenQueue {
public:
    using Token = QueueableToken<R>;
    static_assert(std::is_trivially_copyable_v<Token> && std::is_trivially_destructible_v<Token>);
    static_assert(alignof(Token) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

    TokenQueue() noexcept = default;
    TokenQueue(std::initializer_list<Token> tokens) {
        reserve(tokens.size());
        for (const Token& token : tokens) push_back(token);
    }
    TokenQueue(const TokenQueue& other) : TokenQueue() {
        reserve(other.size_);
        copy_tokens(other.data_, other.size_, data_);
        size_ = other.size_;
    }
    TokenQueue(TokenQueue&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)),
          size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)),
          storage_bytes_(std::exchange(other.storage_bytes_, 0)) {}
    TokenQueue& operator=(TokenQueue other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
        std::swap(storage_bytes_, other.storage_bytes_);
        return *this;
    }
    ~TokenQueue() { internal::return_queue_storage(storage()); }

    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    std::size_t capacity() const noexcept { return capacity_; }
    Token* data() noexcept { return data_; }
    const Token* data() const noexcept { return data_; }
    Token& operator[](std::size_t index) noexcept { return data_[index]; }
    const Token& operator[](std::size_t index) const noexcept { return data_[index]; }
    const Token& back() const noexcept { return data_[size_ - 1]; }
    const Token* begin() const noexcept { return data_; }
    const Token* end() const noexcept { return data_ + size_; }

    // Makes room for `capacity` tokens in all; past max_queue_length no token could hold the
    // index of its pair.
    void reserve(std::size_t capacity) {
        if (capacity <= capacity_) return;
        if (capacity > Token::max_queue_length)
            throw Panic("a parse cannot queue more than " + std::to_string(Token::max_queue_length) +
                        " tokens");
        const internal::QueueStorage storage = internal::take_queue_storage(capacity * sizeof(Token));
        const auto data = static_cast<Token*>(storage.data);
        copy_tokens(data_, size_, data);
        internal::free_queue_storage(this->storage());
        data_ = data;
        capacity_ = std::min(Token::max_queue_length, storage.bytes / sizeof(Token));
        storage_bytes_ = storage.bytes;
    }

    // Appends `token`, taken by value so that it may be one of the queue's own. Growing is
    // left to a call out of line, so that where a rule is inlined the common case is a compare
    // and the stores.
    [[gnu::always_inline]] void push_back(Token token) {
        if (size_ == capacity_) [[unlikely]]
            grow();
        std::construct_at(data_ + size_, token);
        ++size_;
    }

    // Drops the tokens from `length` on.
    [[gnu::always_inline]] void truncate(std::size_t length) noexcept {
        if (length < size_) size_ = length;
    }

private:
    internal::QueueStorage storage() const noexcept { return {data_, storage_bytes_}; }

    static void copy_tokens(const Token* from, std::size_t count, Token* to) noexcept {
        if (count != 0) std::memcpy(static_cast<void*>(to), from, count * sizeof(Token));
    }

    // Doubles the capacity up to max_queue_length, and refuses a token more.
    [[gnu::noinline, gnu::cold]] void grow() {
        reserve(capacity_ == Token::max_queue_length
                    ? capacity_ + 1
                    : std::min(Token::max_queue_length, std::max<std::size_t>(16, 2 * capacity_)));
    }

    Token* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    // The size of the storage, which a block kept from a queue of other tokens may leave
    // unused at its end.
    std::size_t storage_bytes_ = 0;
};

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
