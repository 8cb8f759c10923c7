/*
 * Decides which characters and words form Rust identifiers. ASCII is settled by direct comparison
 * and the rest by binary search in range tables; the word checks work on names without their `r#`.
 */
#include "ident.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include <torv/utf8.hpp>

namespace rust_syntax::detail {

namespace {

// Both ends belong to the range.
struct CodeRange {
    std::uint32_t first;
    std::uint32_t last;
};

#include "xid_tables.inc"

// Needs ranges sorted by `first` that do not overlap. The search finds the first range starting
// after `ch`, so the one before it is the sole candidate. With 10-20 and 30-40, 25 finds 30-40,
// steps back to 10-20 and fails, as 25 is above 20.
template <std::size_t N>
bool contains(const CodeRange (&ranges)[N], char32_t ch) {
    const auto* range = std::upper_bound(std::begin(ranges), std::end(ranges), std::uint32_t{ch},
                                         [](std::uint32_t c, const CodeRange& r) { return c < r.first; });
    return range != std::begin(ranges) && ch <= std::prev(range)->last;
}

bool is_ascii_alpha(char32_t ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }

}  // namespace

// `_` is no start here; `is_ident_start` adds it.
bool is_xid_start(char32_t ch) {
    return ch < 0x80 ? is_ascii_alpha(ch) : contains(xid_start_ranges, ch);
}

bool is_xid_continue(char32_t ch) {
    return ch < 0x80 ? is_ascii_alpha(ch) || (ch >= '0' && ch <= '9') || ch == '_'
                     : contains(xid_continue_ranges, ch);
}

bool is_identifier(std::string_view name) {
    for (std::size_t at = 0; at < name.size();) {
        const auto decoded = torv::utf8::decode(name, at);
        // A byte that is not valid UTF-8 makes the name no identifier.
        if (decoded.length == 1 && decoded.ch == torv::utf8::replacement) return false;
        if (at == 0 ? !is_ident_start(decoded.ch) : !is_xid_continue(decoded.ch)) return false;
        at += decoded.length;
    }
    // The loop never runs for an empty name, which is refused here.
    return !name.empty();
}

bool refuses_raw(std::string_view name) {
    return name == "_" || name == "self" || name == "Self" || name == "super" || name == "crate";
}

std::string raw_refusal(std::string_view name) {
    std::string message = "`";
    message += name;
    return message + "` cannot be a raw identifier";
}

bool is_keyword(std::string_view name) {
    // `union` is absent, so it can still name an item.
    static constexpr std::string_view keywords[] = {
        "_",        "abstract", "as",     "async",   "await",   "become", "box",   "break",  "const",
        "continue", "crate",    "do",     "dyn",     "else",    "enum",   "extern", "false", "final",
        "fn",       "for",      "if",     "impl",    "in",      "let",    "loop",  "macro",  "match",
        "mod",      "move",     "mut",    "override", "priv",   "pub",    "ref",   "return", "self",
        "Self",     "static",   "struct", "super",   "trait",   "true",   "try",   "type",   "typeof",
        "unsafe",   "unsized",  "use",    "virtual", "where",   "while",  "yield"};
    return std::find(std::begin(keywords), std::end(keywords), name) != std::end(keywords);
}

}  // namespace rust_syntax::detail
