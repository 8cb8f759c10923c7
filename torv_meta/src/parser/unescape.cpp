/*
 * Decodes backslash escapes in one pass over the text, copying other bytes as they are. Any
 * malformed escape makes the whole result empty, so no partial text is returned. Numeric escapes
 * go through `parse_hex` and are appended as UTF-8.
 */
#include <torv_meta/parser.hpp>

#include <charconv>
#include <cstdint>
#include <system_error>

#include <torv/utf8.hpp>

namespace torv_meta::parser {

namespace {

// `digits` read as an unsigned hexadecimal number of either case, a leading `+` allowed.
std::optional<std::uint32_t> parse_hex(std::string_view digits) {
    // `from_chars` accepts no plus sign, so one is removed here; a second one, or a sign with
    // nothing after it, is refused.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::uint32_t value = 0;
    const char* end = digits.data() + digits.size();
    const auto [ptr, error] = std::from_chars(digits.data(), end, value, 16);
    if (error != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// Surrogates, 0xD800 to 0xDFFF, are excluded because UTF-8 can't encode them.
bool is_scalar_value(std::uint32_t value) {
    return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

}  // namespace

std::optional<std::string> unescape(std::string_view text) {
    std::string out;
    // Enough for any input, as no escape decodes to more bytes than it is written with.
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const char c = text[at++];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (at == text.size()) return std::nullopt;
        switch (text[at++]) {
            case '"': out += '"'; break;
            case '\'': out += '\''; break;
            case '0': out += '\0'; break;
            case '\\': out += '\\'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                if (at == text.size() || text[at] != '{') return std::nullopt;
                const std::size_t close = text.find('}', at + 1);
                if (close == std::string_view::npos) return std::nullopt;
                const std::string_view digits = text.substr(at + 1, close - at - 1);
                at = close + 1;
                // A leading `+` counts towards this length. At most six digits also means that the
                // value can't overflow 32 bits.
                if (digits.size() < 2 || digits.size() > 6) return std::nullopt;
                const std::optional<std::uint32_t> value = parse_hex(digits);
                if (!value || !is_scalar_value(*value)) return std::nullopt;
                torv::utf8::append(out, static_cast<char32_t>(*value));
                break;
            }
            case 'x': {
                // Two bytes that are not both ASCII are no hexadecimal digits either.
                if (text.size() - at < 2) return std::nullopt;
                // The value is a code point, not a raw byte: `\xE9` appends U+00E9, which is two
                // bytes in UTF-8. Two digits stay below the surrogates, so no scalar check is
                // needed.
                const std::optional<std::uint32_t> value = parse_hex(text.substr(at, 2));
                at += 2;
                if (!value) return std::nullopt;
                torv::utf8::append(out, static_cast<char32_t>(*value));
                break;
            }
            default: return std::nullopt;
        }
    }
    return out;
}

}  // namespace torv_meta::parser
