#pragma once

#include <cstddef>
#include <cstdint>

namespace torv {

// One entry of the token queue: the start of a rule, or its end. A Start knows the index of
// its End and an End the index of its Start, so views hop over whole matches at once.
template <class R>
struct QueueableToken {
    enum class Kind : std::uint8_t { Start, End };

    static QueueableToken start(std::size_t end_index, std::size_t pos) {
        return QueueableToken{Kind::Start, R{}, end_index, pos};
    }
    static QueueableToken end(std::size_t start_index, R rule, std::size_t pos) {
        return QueueableToken{Kind::End, rule, start_index, pos};
    }

    bool is_start() const noexcept { return kind == Kind::Start; }
    std::size_t end_index() const noexcept { return pair_index; }
    std::size_t start_index() const noexcept { return pair_index; }
    void set_end_index(std::size_t index) noexcept { pair_index = index; }

    Kind kind;
    R rule;  // meaningful in an End only
    std::size_t pair_index;
    std::size_t pos;
};

}  // namespace torv
