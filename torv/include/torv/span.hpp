/*
 * Marks a stretch of a text by byte offsets into the whole input, and walks the lines it touches.
 * Span keeps the full input rather than a slice, so its positions and line walks can see text
 * outside the stretch. Lines pulls from the LinesSpan it holds and turns each span into text.
 * Nothing here copies characters, so the input must outlive the spans and the views taken from
 * them.
 */
#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>

#include <torv/next_iterator.hpp>
#include <torv/position.hpp>

namespace torv {

class LinesSpan;
class Lines;

// A stretch [start, end) of an input text.
class Span {
public:
    // Present iff start <= end <= length, both on character boundaries.
    static std::optional<Span> make(std::string_view input, std::size_t start, std::size_t end) {
        // The order matters: once start <= end <= size holds, both boundary checks get offsets
        // within the input. In "é", two bytes long, 0 to 1 is refused and 0 to 2 accepted; start
        // == end gives an empty span.
        if (start > end || end > input.size() || !utf8::is_char_boundary(input, start) ||
            !utf8::is_char_boundary(input, end))
            return std::nullopt;
        return Span(input, start, end);
    }
    static Span new_internal(std::string_view input, std::size_t start, std::size_t end) noexcept {
        return Span(input, start, end);
    }

    std::size_t start() const noexcept { return start_; }
    std::size_t end() const noexcept { return end_; }
    std::string_view input() const noexcept { return input_; }
    std::string_view as_str() const noexcept { return input_.substr(start_, end_ - start_); }
    Position start_pos() const noexcept { return Position::new_internal(input_, start_); }
    Position end_pos() const noexcept { return Position::new_internal(input_, end_); }

    LinesSpan lines_span() const;
    Lines lines() const;

private:
    Span(std::string_view input, std::size_t start, std::size_t end) noexcept
        : input_(input), start_(start), end_(end) {}

    std::string_view input_;
    std::size_t start_;
    std::size_t end_;
};

// Walks the lines that a span touches, each as a span of the whole line.
class LinesSpan {
public:
    explicit LinesSpan(const Span& span) : span_(span), pos_(span.start()) {}

    std::optional<Span> next();

    NextIterator<LinesSpan> begin();
    std::default_sentinel_t end() { return {}; }

private:
    Span span_;
    std::size_t pos_;
};

// The text of each line that a span touches.
class Lines {
public:
    explicit Lines(LinesSpan inner) : inner_(inner) {}

    std::optional<std::string_view> next() {
        if (auto line = inner_.next()) return line->as_str();
        return std::nullopt;
    }

    NextIterator<Lines> begin();
    std::default_sentinel_t end() { return {}; }

private:
    LinesSpan inner_;
};

// Defined down here because returning LinesSpan or Lines by value needs the complete type, which
// Span's body lacks.
inline LinesSpan Span::lines_span() const { return LinesSpan(*this); }
inline Lines Span::lines() const { return Lines(lines_span()); }
inline NextIterator<LinesSpan> LinesSpan::begin() { return NextIterator<LinesSpan>(this); }
inline NextIterator<Lines> Lines::begin() { return NextIterator<Lines>(this); }

}  // namespace torv
