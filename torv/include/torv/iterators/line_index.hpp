#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

namespace torv::iterators {

// The byte offsets at which the lines of a text start: 0, then the offset just after every
// line feed, ascending. They are found when first asked for, once, and most parses never ask;
// the text is borrowed until then, as the views that share the index borrow their input.
//
// For text that is valid UTF-8 it also finds the lines and columns of many places in
// logarithmic time each, as the error reports of a whole grammar need them: each of its
// queries gives what the Position of that offset gives, without walking the text from its
// start. The characters are counted once, when first asked for, in blocks.
class LineIndex {
public:
    explicit LineIndex(std::string_view text) : text_(text) {}

    std::string_view text() const noexcept { return text_; }

    const std::vector<std::size_t>& line_starts() const {
        std::call_once(found_, [this] { find_line_starts(); });
        return line_starts_;
    }

    // Whether the text is valid UTF-8, which the queries below need.
    bool is_valid_utf8() const { return characters().valid; }

    // Position::line_col, Position::find_line_start and Position::find_line_end of `pos`.
    std::pair<std::size_t, std::size_t> line_col(std::size_t pos) const;
    std::size_t line_start(std::size_t pos) const;
    std::size_t line_end(std::size_t pos) const;

    // The characters in [from, to).
    std::size_t characters_between(std::size_t from, std::size_t to) const {
        return characters_before(to) - characters_before(from);
    }
    // The offset `count` characters on from the boundary `from`, or `limit` if that comes
    // first.
    std::size_t advance(std::size_t from, std::size_t count, std::size_t limit) const;

private:
    static constexpr std::size_t BLOCK = 256;

    struct Characters {
        bool valid = false;
        std::vector<std::size_t> before_block;  // characters before each BLOCK-byte block
    };

    void find_line_starts() const;
    const Characters& characters() const {
        std::call_once(counted_, [this] { count_characters(); });
        return characters_;
    }
    void count_characters() const;
    std::size_t characters_before(std::size_t pos) const;

    std::string_view text_;
    mutable std::once_flag found_;
    mutable std::vector<std::size_t> line_starts_;
    mutable std::once_flag counted_;
    mutable Characters characters_;
};

}  // namespace torv::iterators

namespace torv {
using iterators::LineIndex;
}  // namespace torv
