/*
 * Writes text as quoted Rust source or as a debug form. Both string functions decode one character
 * at a time and share `append_escaped`; they differ on invalid UTF-8, where `quoted_string` gives
 * up and `debug_str` shows the byte.
 */
#include "escape.hpp"

#include <cstdio>

#include <rust_syntax/debug_str.hpp>
#include <torv/utf8.hpp>

namespace rust_syntax {

namespace detail {

void append_escaped(std::string& out, char32_t ch, char quote) {
    switch (ch) {
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case '\t': out += "\\t"; return;
        case '\0': out += "\\0"; return;
        case '\\': out += "\\\\"; return;
        default: break;
    }
    // Just the delimiter in use is escaped, so a `'` inside `"..."` stays as it is.
    if (ch == static_cast<char32_t>(quote)) {
        out += '\\';
        out += quote;
    } else if (ch < 0x20 || (ch >= 0x7F && ch <= 0x9F)) {
        char code[16];
        std::snprintf(code, sizeof code, "\\u{%x}", static_cast<unsigned>(ch));
        out += code;
    } else {
        torv::utf8::append(out, ch);
    }
}

std::optional<std::string> quoted_string(std::string_view text) {
    std::string quoted = "\"";
    quoted.reserve(text.size() + 2);
    for (std::size_t at = 0; at < text.size();) {
        const auto decoded = torv::utf8::decode(text, at);
        // Length 1 marks a bad byte; a real U+FFFD takes three bytes and passes.
        if (decoded.length == 1 && decoded.ch == torv::utf8::replacement) return std::nullopt;
        // Printable ASCII that needs no escape skips the general path.
        if (decoded.length == 1 && decoded.ch >= 0x20 && decoded.ch < 0x7F && decoded.ch != '"' && decoded.ch != '\\') {
            quoted += static_cast<char>(decoded.ch);
        } else {
            append_escaped(quoted, decoded.ch, '"');
        }
        at += decoded.length;
    }
    quoted += '"';
    return quoted;
}

}  // namespace detail

std::string debug_str(std::string_view text) {
    std::string out = "\"";
    for (std::size_t at = 0; at < text.size();) {
        const auto decoded = torv::utf8::decode(text, at);
        if (decoded.ch == torv::utf8::replacement && decoded.length == 1) {
            // Holds `\xFF` and the closing NUL.
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned char>(text[at]));
            out += code;
        } else {
            detail::append_escaped(out, decoded.ch, '"');
        }
        at += decoded.length;
    }
    out += '"';
    return out;
}

}  // namespace rust_syntax
