/*
 * Moves a byte offset through a text and derives lines, columns and spans from it. Skips by a
 * count work on a local offset and store it only on success, while a search that finds nothing
 * leaves the position at the input's end. The search picks its scan by the texts given: memchr for
 * one, a search for up to three first bytes for two or three non-empty ones, and a walk over
 * character boundaries for larger or mixed sets. Line lookups scan the input anew on each call.
 */
#include <torv/position.hpp>

#include <cstdint>
#include <cstring>

#include <torv/internal/byte_search.hpp>
#include <torv/panic.hpp>
#include <torv/span.hpp>

namespace torv {
namespace {

void check_in_bounds(const Position& position) {
    if (position.pos() > position.input().size()) throw Panic("position out of bounds");
}

// Tests the first byte before calling memcmp: the scans stop at candidates that often differ
// there, and most texts looked for are one or two bytes long.
bool starts_with(const char* p, const char* end, std::string_view text) {
    const std::size_t size = text.size();
    // Comparing sizes first keeps both the first-byte test and memcmp inside [p, end).
    if (static_cast<std::size_t>(end - p) < size) return false;
    // An empty text matches anywhere, even at end, where p[0] must not be read.
    if (size == 0) return true;
    return p[0] == text[0] && (size == 1 || std::memcmp(p + 1, text.data() + 1, size - 1) == 0);
}

// The first occurrence of a non-empty `needle` in [p, end), or end. Scans for its first byte
// with memchr, and hands over to memmem, which is linear in the worst case, once candidates
// turn out to be dense.
const char* find_text(const char* p, const char* end, std::string_view needle) {
    const char* const begin = p;
    std::size_t false_candidates = 0;
    while (p < end) {
        const void* hit = std::memchr(p, needle[0], static_cast<std::size_t>(end - p));
        if (hit == nullptr) return end;
        p = static_cast<const char*>(hit);
        if (starts_with(p, end, needle)) return p;
        ++p;
        // Dense means more than one false candidate per 64 bytes, judged from the sixteenth on: 16
        // within 1000 bytes switch to memmem, 16 spread over 2000 bytes do not.
        if (++false_candidates >= 16 && false_candidates * 64 > static_cast<std::size_t>(p - begin)) {
            const void* found = memmem(p, static_cast<std::size_t>(end - p), needle.data(), needle.size());
            return found == nullptr ? end : static_cast<const char*>(found);
        }
    }
    return end;
}

// The first candidate offset where one of two or three non-empty texts begins, or end.
const char* find_any_text(const char* p, const char* end, std::span<const std::string_view> texts) {
    const char a = texts[0][0];
    const char b = texts[1][0];
    // With two texts the third byte repeats the second, so the search stops at no extra places.
    const char c = texts.size() == 3 ? texts[2][0] : b;
    for (;; ++p) {
        p = internal::bytes::find<internal::bytes::Stop::at_member>(p, end, a, b, c);
        if (p == end) return end;
        for (std::string_view text : texts) {
            if (starts_with(p, end, text)) return p;
        }
    }
}

}  // namespace

Span Position::span(const Position& other) const {
    if (!same_input(input_, other.input_))
        throw Panic("span created from positions from different inputs");
    return Span::new_internal(input_, pos_, other.pos_);
}

std::pair<std::size_t, std::size_t> Position::line_col() const {
    check_in_bounds(*this);
    std::size_t line = 1;
    std::size_t line_start = 0;
    const char* const base = input_.data();
    for (const char* p = base; p < base + pos_;) {
        const void* hit = std::memchr(p, '\n', static_cast<std::size_t>(base + pos_ - p));
        if (hit == nullptr) break;
        ++line;
        p = static_cast<const char*>(hit) + 1;
        line_start = static_cast<std::size_t>(p - base);
    }
    std::size_t column = 1;
    for (std::size_t i = line_start; i < pos_; i += utf8::decode(input_, i).length) ++column;
    return {line, column};
}

std::size_t Position::find_line_start() const {
    // An empty view may hold a null pointer, which must not reach memrchr.
    if (input_.empty()) return 0;
    const std::size_t limit = std::min(pos_, input_.size());
    // The search covers only bytes before pos_, so a line feed at pos_ belongs to the line it
    // ends: in "ab\ncd", offset 2 gives 0 and offset 3 gives 3.
    const void* hit = memrchr(input_.data(), '\n', limit);
    return hit == nullptr ? 0 : static_cast<std::size_t>(static_cast<const char*>(hit) - input_.data()) + 1;
}

std::size_t Position::find_line_end() const {
    if (input_.empty()) return 0;
    const std::size_t from = std::min(pos_, input_.size());
    const void* hit = std::memchr(input_.data() + from, '\n', input_.size() - from);
    return hit == nullptr ? input_.size()
                          : static_cast<std::size_t>(static_cast<const char*>(hit) - input_.data()) + 1;
}

std::string_view Position::line_of() const {
    check_in_bounds(*this);
    const std::size_t start = find_line_start();
    return input_.substr(start, find_line_end() - start);
}

bool Position::skip_characters(std::size_t count) {
    std::size_t at = pos_;
    // Eight ASCII bytes at a time are eight characters.
    while (count >= 8 && at <= input_.size() && input_.size() - at >= 8) {
        std::uint64_t word;
        std::memcpy(&word, input_.data() + at, sizeof word);
        // A set high bit marks a non-ASCII byte, and the loop below then decodes the remaining
        // characters one by one. Skipping 10 in "abcdefghé!" takes one word, then 2 bytes and 1
        // byte, ending at 11.
        if ((word & 0x8080808080808080u) != 0) break;
        at += 8;
        count -= 8;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (at >= input_.size()) return false;
        at += utf8::decode(input_, at).length;
    }
    pos_ = at;
    return true;
}

bool Position::skip_back(std::size_t count) {
    std::size_t at = std::min(pos_, input_.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (at == 0) return false;
        at = utf8::previous_boundary(input_, at);
    }
    pos_ = at;
    return true;
}

bool Position::skip_until(std::span<const std::string_view> texts) {
    const char* const begin = input_.data();
    const char* const end = begin + input_.size();
    const char* const from = begin + std::min(pos_, input_.size());
    const auto non_empty = [&] {
        for (std::string_view text : texts) {
            if (text.empty()) return false;
        }
        return true;
    };
    const char* found;
    if (texts.empty()) {
        found = end;
    } else if (texts.size() == 1) {
        // An empty text is found right here, so the position stays; find_text needs a first byte
        // to scan for.
        if (texts[0].empty()) return true;
        found = find_text(from, end, texts[0]);
    } else if (texts.size() <= 3 && non_empty()) {
        found = find_any_text(from, end, texts);
    } else {
        return skip_until_basic(texts);
    }
    // Both scans return end for no match, which puts the position at the input's end.
    pos_ = static_cast<std::size_t>(found - begin);
    return found != end;
}

bool Position::skip_until_basic(std::span<const std::string_view> texts) {
    const char* const end = input_.data() + input_.size();
    for (std::size_t at = pos_; at < input_.size(); ++at) {
        // Offsets inside a character are passed over, so even an empty text matches only at a
        // boundary.
        if (!utf8::is_char_boundary(input_, at)) continue;
        for (std::string_view text : texts) {
            if (starts_with(input_.data() + at, end, text)) {
                pos_ = at;
                return true;
            }
        }
    }
    pos_ = input_.size();
    return false;
}

}  // namespace torv
