#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include <torv/utf8.hpp>

namespace torv {

class Span;

// Whether two views are the same input: the same address and the same length.
inline bool same_input(std::string_view a, std::string_view b) noexcept {
    return a.data() == b.data() && a.size() == b.size();
}

// One place in an input text: a byte offset on a character boundary.
class Position {
public:
    // Present iff `pos` is at most the input's length and on a character boundary.
    static std::optional<Position> make(std::string_view input, std::size_t pos) {
        if (pos > input.size() || !utf8::is_char_boundary(input, pos)) return std::nullopt;
        return Position(input, pos);
    }
    // Trusts the caller with `pos`.
    static Position new_internal(std::string_view input, std::size_t pos) noexcept {
        return Position(input, pos);
    }
    static Position from_start(std::string_view input) noexcept { return Position(input, 0); }
    // Moves to `pos` of the same input, trusting the caller with it as new_internal does.
    void move_internal(std::size_t pos) noexcept { pos_ = pos; }

    std::size_t pos() const noexcept { return pos_; }
    std::string_view input() const noexcept { return input_; }

    // The span from this position to `other`, which must be of the same input.
    Span span(const Position& other) const;

    // 1-based line and column; columns count characters, "\r\n" is one break.
    std::pair<std::size_t, std::size_t> line_col() const;
    // The whole line holding the position, its line feed included.
    std::string_view line_of() const;
    std::size_t find_line_start() const;
    std::size_t find_line_end() const;

    bool at_start() const noexcept { return pos_ == 0; }
    bool at_end() const noexcept { return pos_ == input_.size(); }

    // Whether the character at the position is `ch`; never moves.
    bool match_char(char32_t ch) const {
        return pos_ < input_.size() && utf8::decode(input_, pos_).ch == ch;
    }

    // Moves past `text` when the input continues with exactly its bytes.
    [[gnu::always_inline]] bool match_string(std::string_view text) noexcept {
        // The position is never past the end, so the sum cannot wrap.
        if (pos_ + text.size() > input_.size()) return false;
        if (!equal_bytes(input_.data() + pos_, text.data(), text.size())) return false;
        pos_ += text.size();
        return true;
    }

    // Moves past one character in [low, high], both included.
    [[gnu::always_inline]] bool match_range(char32_t low, char32_t high) {
        if (pos_ >= input_.size()) return false;
        const unsigned char lead = static_cast<unsigned char>(input_[pos_]);
        if (lead < 0x80) {
            if (lead < low || lead > high) return false;
            ++pos_;
            return true;
        }
        // Past ASCII every byte begins a character of U+0080 or above (U+FFFD where the bytes
        // are not UTF-8), so an ASCII range needs no decoding there.
        if (high < 0x80) return false;
        const utf8::Decoded d = utf8::decode(input_, pos_);
        if (d.ch < low || d.ch > high) return false;
        pos_ += d.length;
        return true;
    }

    // Moves forward by `count` characters, or not at all when fewer follow.
    [[gnu::always_inline]] bool skip(std::size_t count) {
        // One ASCII character, as ANY mostly meets, is one byte.
        if (count == 1 && pos_ < input_.size() && static_cast<unsigned char>(input_[pos_]) < 0x80) {
            ++pos_;
            return true;
        }
        return skip_characters(count);
    }
    // Moves backward by `count` characters, or not at all when fewer precede.
    bool skip_back(std::size_t count);

    // Moves to the nearest offset at or after the position where one of `texts` begins and
    // returns true; without one, moves to the end of the input and returns false.
    bool skip_until(std::span<const std::string_view> texts);
    bool skip_until(std::initializer_list<std::string_view> texts) {
        return skip_until(std::span<const std::string_view>(texts.begin(), texts.size()));
    }
    // The plain search: every character boundary in turn, the texts in list order.
    bool skip_until_basic(std::span<const std::string_view> texts);

private:
    // Whether the `size` bytes at `a` and at `b` are equal. The literals of a grammar are short
    // and their length is mostly known where this is inlined: up to 8 bytes take two loads of
    // each side (overlapping when the length is not a power of two), not a call of memcmp.
    [[gnu::always_inline]] static bool equal_bytes(const char* a, const char* b, std::size_t size) noexcept {
        const auto same = [a, b]<class Word>(Word, std::size_t at) {
            Word x;
            Word y;
            std::memcpy(&x, a + at, sizeof x);
            std::memcpy(&y, b + at, sizeof y);
            return x == y;
        };
        if (size >= 4 && size <= 8) return same(std::uint32_t{}, 0) && same(std::uint32_t{}, size - 4);
        if (size >= 2 && size < 4) return same(std::uint16_t{}, 0) && same(std::uint16_t{}, size - 2);
        if (size == 1) return a[0] == b[0];
        return size == 0 || std::memcmp(a, b, size) == 0;
    }

    bool skip_characters(std::size_t count);

    Position(std::string_view input, std::size_t pos) noexcept : input_(input), pos_(pos) {}

    std::string_view input_;
    std::size_t pos_;
};

}  // namespace torv
