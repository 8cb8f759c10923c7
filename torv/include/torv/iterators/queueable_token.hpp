#pragma once

#include <cstddef>
#include <cstdint>

namespace torv {

// One entry of the token queue: the start of a rule, or its end. A Start knows the index of
// its End and an End the index of its Start, so views hop over whole matches at once.
//
// The index of the other token is kept in 32 bits, which makes a token of a rule type of one
// or two bytes 16 bytes long; the parser state refuses to queue more than max_queue_length
// tokens, so every index fits.
template <class R>
struct QueueableToken {
    enum class Kind : std::uint8_t { Start, End };

    static constexpr std::size_t max_queue_length = UINT32_MAX;

    static QueueableToken start(std::size_t end_index, std::size_t pos) {
        return QueueableToken{static_cast<std::uint32_t>(end_index), Kind::Start, R{}, pos};
    }
    static QueueableToken end(std::size_t start_index, R rule, std::size_t pos) {
        return QueueableToken{static_cast<std::uint32_t>(start_index), Kind::End, rule, pos};
    }

    bool is_start() const noexcept { return kind == Kind::Start; }
    std::size_t end_index() const noexcept { return pair_index; }
    std::size_t start_index() const noexcept { return pair_index; }
    void set_end_index(std::size_t index) noexcept { pair_index = static_cast<std::uint32_t>(index); }

    std::uint32_t pair_index;
    Kind kind;
    R rule;  // meaningful in an End only
    std::size_t pos;
};

}  // namespace torv
