/*
 * Walks whole lines from the span's position, resuming at each line's end, until past the span's
 * end or at the end of the input.
 */
#include <torv/span.hpp>

namespace torv {

std::optional<Span> LinesSpan::next() {
    if (pos_ > span_.end()) return std::nullopt;
    const std::optional<Position> position = Position::make(span_.input(), pos_);
    if (!position || position->at_end()) return std::nullopt;
    const std::size_t line_start = position->find_line_start();
    const std::size_t line_end = position->find_line_end();
    pos_ = line_end;
    return Span::make(span_.input(), line_start, line_end);
}

}  // namespace torv
