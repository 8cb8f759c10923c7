#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// UTF-8 helpers over byte offsets. They never read outside the text: a malformed or
// truncated sequence decodes as one byte (U+FFFD) so that every walk makes progress.
namespace torv::utf8 {

inline constexpr char32_t replacement = 0xFFFD;

inline bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Whether `offset` lies on a character boundary of `text` (the end counts as one).
inline bool is_char_boundary(std::string_view text, std::size_t offset) {
    if (offset == 0 || offset == text.size()) return true;
    if (offset > text.size()) return false;
    return !is_continuation(static_cast<unsigned char>(text[offset]));
}

struct Decoded {
    char32_t ch;
    std::size_t length;  // bytes taken, at least 1
};

// Decodes the character starting at `offset`, which must be below `text.size()`.
inline Decoded decode(std::string_view text, std::size_t offset) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[offset + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1};
    std::size_t length;
    char32_t ch;
    char32_t min;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, ch = lead & 0x1Fu, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, ch = lead & 0x0Fu, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, ch = lead & 0x07u, min = 0x10000;
    } else {
        return {replacement, 1};
    }
    if (text.size() - offset < length) return {replacement, 1};
    for (std::size_t i = 1; i < length; ++i) {
        if (!is_continuation(byte(i))) return {replacement, 1};
        ch = (ch << 6) | (byte(i) & 0x3Fu);
    }
    if (ch < min || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return {replacement, 1};
    return {ch, length};
}

// Offset of the start of the character that ends at `offset` (which must be above 0).
inline std::size_t previous_boundary(std::string_view text, std::size_t offset) {
    std::size_t start = offset - 1;
    // A character is at most four bytes; stray continuation bytes step back one at a time.
    const std::size_t limit = offset >= 4 ? offset - 4 : 0;
    while (start > limit && is_continuation(static_cast<unsigned char>(text[start]))) --start;
    if (decode(text, start).length != offset - start) return offset - 1;
    return start;
}

// The offset of the first byte that does not start a well-formed character, if any.
inline std::optional<std::size_t> first_invalid(std::string_view text) {
    for (std::size_t offset = 0; offset < text.size();) {
        const Decoded d = decode(text, offset);
        if (d.ch == replacement && d.length == 1) return offset;  // a real U+FFFD takes 3 bytes
        offset += d.length;
    }
    return std::nullopt;
}

inline bool is_valid(std::string_view text) { return !first_invalid(text).has_value(); }

inline void append(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

// The text with every byte that does not start a well-formed character replaced by U+FFFD.
inline std::string with_replacements(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t offset = 0; offset < text.size();) {
        const Decoded d = decode(text, offset);
        if (d.ch == replacement && d.length == 1) {
            append(out, replacement);
        } else {
            out.append(text.substr(offset, d.length));
        }
        offset += d.length;
    }
    return out;
}

}  // namespace torv::utf8
