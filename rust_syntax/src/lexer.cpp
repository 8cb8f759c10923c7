/*
 * Turns Rust source text into a `TokenStream`, or into an error with line and column. `Lexer::run`
 * first checks the size and the UTF-8 of the text, then picks a handler by the class of the byte
 * at `at_`; the handler consumes what starts there and moves `at_` behind it. Tokens go through
 * one writer into `out_`, while a stack of open groups pairs the delimiters. Literals keep their
 * source text, apart from line ends, after their bodies are checked. Errors are thrown with a byte
 * offset, which `lex` translates into a position.
 */
#include <rust_syntax/lexer.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <torv/utf8.hpp>

#include "access.hpp"
#include "escape.hpp"
#include "ident.hpp"
#include "unescape.hpp"

namespace rust_syntax {

std::string LexError::to_string() const {
    return std::to_string(line) + ":" + std::to_string(column) + ": " + message;
}

namespace {

using detail::Quoted;

// How the lexer reads a byte when a token may start at it.
enum class Class : std::uint8_t { Other, Space, Word, Digit, Punct, Open, Close, DoubleQuote, Quote, NonAscii };

constexpr std::array<Class, 256> classes = [] {
    // Bytes not set below stay `Other`, the enumerator with value zero: a backslash, a backtick
    // and most control characters, for instance. `run` reports them as unknown.
    std::array<Class, 256> table{};
    const auto set = [&table](std::string_view chars, Class value) {
        for (char c : chars) table[static_cast<unsigned char>(c)] = value;
    };
    set(" \t\n\v\f\r", Class::Space);
    for (unsigned c = 'a'; c <= 'z'; ++c) table[c] = Class::Word;
    for (unsigned c = 'A'; c <= 'Z'; ++c) table[c] = Class::Word;
    table['_'] = Class::Word;
    for (unsigned c = '0'; c <= '9'; ++c) table[c] = Class::Digit;
    set("=<>!~+-*/%^&|@.,;:#$?", Class::Punct);
    set("([{", Class::Open);
    set(")]}", Class::Close);
    table['"'] = Class::DoubleQuote;
    table['\''] = Class::Quote;
    for (unsigned c = 0x80; c < 0x100; ++c) table[c] = Class::NonAscii;
    return table;
}();

// Derived from `classes`, which must be defined first. Digits may continue an identifier but not
// start one.
constexpr std::array<bool, 128> ascii_continue = [] {
    std::array<bool, 128> table{};
    for (unsigned c = 0; c < 128; ++c) table[c] = classes[c] == Class::Word || classes[c] == Class::Digit;
    return table;
}();

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Pattern_White_Space beyond ASCII.
bool is_wide_space(char32_t ch) {
    return ch == 0x85 || ch == 0x200E || ch == 0x200F || ch == 0x2028 || ch == 0x2029;
}

// The offset of the first bad byte, if there is one. The lexer relies on this check having passed:
// its later `decode` calls do not test for errors.
std::optional<std::size_t> first_invalid_utf8(std::string_view text) {
    constexpr std::uint64_t high_bits = 0x8080808080808080u;
    for (std::size_t at = 0; at < text.size();) {
        if (text.size() - at >= 8) {
            std::uint64_t word;
            // Copied instead of read through a cast pointer, as the address may be unaligned. If
            // no byte has its high bit set, all eight are ASCII and can be skipped together.
            std::memcpy(&word, text.data() + at, 8);
            if ((word & high_bits) == 0) {
                at += 8;
                continue;
            }
        }
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
            continue;
        }
        const auto decoded = torv::utf8::decode(text, at);
        // A genuine U+FFFD in the text has length 3 and is accepted.
        if (decoded.ch == torv::utf8::replacement && decoded.length == 1) return at;
        at += decoded.length;
    }
    return std::nullopt;
}

// The most `#` that delimit a raw string.
constexpr std::size_t max_raw_hashes = 255;

// The literal whose value is a doc comment's `text`: the raw string `r"..."` with as many `#` as
// the text needs, or, for a text that would need more than a raw string may have, the escaped
// string `"..."`.
std::pair<LiteralKind, std::string> doc_literal(std::string_view text) {
    std::size_t hashes = 0;
    std::size_t run = 0;
    for (char c : text) {
        // A run is a `"` with the `#` right after it, and the longest run gives the number of `#`
        // needed. `a"#b` has a run of 2 and becomes `r##"a"#b"##`, which no `"#` inside can close.
        // A `#` with no quote before it counts nothing, so plain text gets `r"..."`.
        run = c == '"' ? 1 : (c == '#' && run > 0) ? run + 1 : 0;
        hashes = std::max(hashes, run);
    }
    // `quoted_string` gives nothing for invalid UTF-8, but the whole text was checked before any
    // doc comment was read, so it can be dereferenced.
    if (hashes > max_raw_hashes) return {LiteralKind::Str, *detail::quoted_string(text)};
    std::string out = "r";
    out.append(hashes, '#');
    out += '"';
    out += text;
    out += '"';
    out.append(hashes, '#');
    return {LiteralKind::RawStr, std::move(out)};
}

// Holds a byte offset, so that line and column are worked out just once, when lexing has failed.
struct Failure {
    std::size_t offset;
    std::string message;
};

[[noreturn]] void fail(std::size_t offset, std::string message) { throw Failure{offset, std::move(message)}; }

// Good for one `run`, which moves the finished stream out. Positions are byte offsets into
// `text_`.
class Lexer {
public:
    explicit Lexer(std::string_view text) : text_(text), writer_(out_) {}

    TokenStream run() {
        if (text_.size() > max_lexed_size) fail(0, "the text is too large: at most 1 GiB is read");
        if (const auto invalid = first_invalid_utf8(text_)) fail(*invalid, "invalid UTF-8");
        // A guess at the number of slots, to save reallocations: a text of 400 bytes reserves 116.
        // A wrong guess costs time or memory, not correctness.
        detail::Access::slots(out_).reserve(text_.size() / 4 + 16);
        while (at_ < text_.size()) {
            const auto c = static_cast<unsigned char>(text_[at_]);
            switch (classes[c]) {
                case Class::Space: ++at_; break;
                case Class::Word: word(at_); break;
                case Class::Digit: number(); break;
                case Class::Punct:
                    // `/` is classed as punctuation, so comments are tried first; when `comment`
                    // returns false it has consumed nothing.
                    if (!comment()) punct();
                    break;
                case Class::Open: open(); break;
                case Class::Close: close(); break;
                case Class::DoubleQuote: quoted(at_, at_, LiteralKind::Str); break;
                case Class::Quote: quote(); break;
                case Class::NonAscii: non_ascii(); break;
                case Class::Other: unknown_start(); break;
            }
        }
        // Reports the innermost group still open, at its opening delimiter.
        if (!open_.empty()) {
            fail(open_.back().offset, std::string("unclosed delimiter: `") + text_[open_.back().offset] + "`");
        }
        return std::move(out_);
    }

private:
    // `slot` is what the writer returned for the opening and wants back at the close; `offset`
    // finds the opening character again, for matching and for messages.
    struct OpenGroup {
        std::size_t slot;
        std::size_t offset;
    };

    std::size_t size() const { return text_.size(); }
    bool at_char(std::size_t at, char c) const { return at < size() && text_[at] == c; }

    bool ident_start_at(std::size_t at) const {
        if (at >= size()) return false;
        const auto c = static_cast<unsigned char>(text_[at]);
        if (c < 0x80) return classes[c] == Class::Word;
        return detail::is_xid_start(torv::utf8::decode(text_, at).ch);
    }

    // The end of the identifier that starts at `at`.
    std::size_t ident_end(std::size_t at) const {
        // The first character is not checked against the stricter start rule; callers have done
        // that.
        while (at < size()) {
            const auto c = static_cast<unsigned char>(text_[at]);
            if (c < 0x80) {
                if (!ascii_continue[c]) break;
                ++at;
            } else {
                const auto decoded = torv::utf8::decode(text_, at);
                if (!detail::is_xid_continue(decoded.ch)) break;
                at += decoded.length;
            }
        }
        return at;
    }

    // A suffix is an identifier directly behind a literal, like `u8` in `1u8`. Without one this
    // returns `at`, so the suffix length comes out as 0.
    std::size_t suffix_end(std::size_t at) const { return ident_start_at(at) ? ident_end(at) : at; }

    [[noreturn]] void unknown_start() const {
        std::string message = "unknown start of token: ";
        detail::append_escaped(message, torv::utf8::decode(text_, at_).ch, '\'');
        fail(at_, std::move(message));
    }

    void non_ascii() {
        const auto decoded = torv::utf8::decode(text_, at_);
        if (is_wide_space(decoded.ch)) {
            at_ += decoded.length;
        } else if (detail::is_xid_start(decoded.ch)) {
            word(at_);
        } else {
            unknown_start();
        }
    }

    // An identifier, a keyword, or the prefix of a literal or raw identifier.
    void word(std::size_t start) {
        const std::size_t end = ident_end(start);
        const std::string_view name = text_.substr(start, end - start);
        // The longest prefixes, `br` and `cr`, have two letters, so longer names skip these tests.
        if (end < size() && name.size() <= 2) {
            const char next = text_[end];
            if (next == '"') {
                if (name == "b") return quoted(start, end, LiteralKind::ByteStr);
                if (name == "c") return quoted(start, end, LiteralKind::CStr);
            }
            if (next == '"' || next == '#') {
                // Must come before the raw string test, since `r#a` and `r#"a"#` both start with
                // `r#`; what follows the `#` decides.
                if (name == "r" && next == '#' && ident_start_at(end + 1)) return raw_ident(start, end + 1);
                if (name == "r") return raw(start, end, LiteralKind::RawStr);
                if (name == "br") return raw(start, end, LiteralKind::RawByteStr);
                if (name == "cr") return raw(start, end, LiteralKind::RawCStr);
            }
            // `b` is the one prefix for a character. In `c'a'` the `c` becomes an identifier, and
            // the literal is read in the next round.
            if (next == '\'' && name == "b") return character(start, end, LiteralKind::Byte);
        }
        writer_.ident(name, false);
        at_ = end;
    }

    void raw_ident(std::size_t start, std::size_t name_start) {
        const std::size_t end = ident_end(name_start);
        const std::string_view name = text_.substr(name_start, end - name_start);
        // Reported at the `r`, not at the name.
        if (detail::refuses_raw(name)) fail(start, detail::raw_refusal(name));
        writer_.ident(name, true);
        at_ = end;
    }

    void punct() {
        // Writes one character per call: `+=` followed by a space gives a joint `+` and a lone
        // `=`. A `/` that opens a comment does not count as a neighbour, so the `+` in `+// x`
        // stands alone, as does the `&` in `&'a`.
        const char c = text_[at_++];
        Spacing spacing = Spacing::Alone;
        if (at_ < size() && classes[static_cast<unsigned char>(text_[at_])] == Class::Punct &&
            !(text_[at_] == '/' && (at_char(at_ + 1, '/') || at_char(at_ + 1, '*')))) {
            spacing = Spacing::Joint;
        }
        writer_.punct(c, spacing);
    }

    void open() {
        const char c = text_[at_];
        const Delimiter delimiter = c == '(' ? Delimiter::Parenthesis : c == '[' ? Delimiter::Bracket : Delimiter::Brace;
        // The offset is stored before `at_` moves on, so it points at the delimiter itself.
        open_.push_back({writer_.open(delimiter), at_});
        ++at_;
    }

    void close() {
        const char c = text_[at_];
        if (open_.empty()) fail(at_, std::string("unexpected closing delimiter: `") + c + "`");
        const char opening = text_[open_.back().offset];
        // A mismatch is an error at the closing delimiter; the group is not closed by guesswork.
        if ((opening == '(' && c != ')') || (opening == '[' && c != ']') || (opening == '{' && c != '}')) {
            fail(at_, std::string("mismatched closing delimiter: `") + c + "`");
        }
        writer_.close(open_.back().slot);
        open_.pop_back();
        ++at_;
    }

    // A comment at the `/` at `at_`; false when the `/` is a punctuation character.
    bool comment() {
        if (text_[at_] != '/') return false;
        const std::size_t start = at_;
        if (at_char(start + 1, '/')) {
            const void* newline = std::memchr(text_.data() + start, '\n', size() - start);
            const std::size_t end = newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - text_.data()) : size();
            // `///` is a doc comment but `////` is a plain one; `//!` documents the enclosing
            // item.
            const bool outer = at_char(start + 2, '/') && !at_char(start + 3, '/');
            const bool inner = at_char(start + 2, '!');
            // Stops at the line feed, which the main loop then skips as space.
            at_ = end;
            if (outer || inner) {
                std::size_t text_end = end;
                // Drops the carriage return of a CR LF line end. At the end of the text no line
                // feed follows, so the carriage return stays and `normalized` rejects it.
                if (text_end > start + 3 && text_[text_end - 1] == '\r' && text_end < size()) --text_end;
                doc(start + 3, text_end, inner, "bare CR not allowed in doc-comment");
            }
            return true;
        }
        if (!at_char(start + 1, '*')) return false;
        std::size_t at = start + 2;
        for (std::size_t depth = 1; depth > 0;) {
            if (at + 1 >= size()) fail(start, "unterminated block comment");
            if (text_[at] == '*' && text_[at + 1] == '/') {
                --depth;
                at += 2;
            } else if (text_[at] == '/' && text_[at + 1] == '*') {
                ++depth;
                at += 2;
            } else {
                ++at;
            }
        }
        at_ = at;
        const bool outer = text_[start + 2] == '*' && text_[start + 3] != '*' && text_[start + 3] != '/';
        const bool inner = text_[start + 2] == '!';
        if (outer || inner) doc(start + 3, at - 2, inner, "bare CR not allowed in block doc-comment");
        return true;
    }

    // The attribute of a doc comment whose text is text_[first, last).
    void doc(std::size_t first, std::size_t last, bool inner, const char* bare_cr) {
        // `/// a` becomes `#[doc = r" a"]`, keeping the space, and `//! a` becomes `#![doc = r"
        // a"]`. The tokens are written in the order of that text.
        const std::string text = normalized(first, last, bare_cr);
        writer_.punct('#', inner ? Spacing::Joint : Spacing::Alone);
        if (inner) writer_.punct('!', Spacing::Alone);
        const std::size_t group = writer_.open(Delimiter::Bracket);
        writer_.ident("doc", false);
        writer_.punct('=', Spacing::Alone);
        const auto [kind, literal] = doc_literal(text);
        writer_.literal(kind, literal, 0);
        writer_.close(group);
    }

    // text_[first, last) with each carriage return and line feed read as a line feed; a lone
    // carriage return fails with `bare_cr`.
    std::string normalized(std::size_t first, std::size_t last, const char* bare_cr) const {
        std::string out;
        out.reserve(last - first);
        for (std::size_t at = first; at < last; ++at) {
            if (text_[at] == '\r') {
                // Skips the carriage return alone; the next round copies the line feed.
                if (at + 1 < last && text_[at + 1] == '\n') continue;
                fail(at, bare_cr);
            }
            out += text_[at];
        }
        return out;
    }

    // A literal of the text text_[start, end) whose last `suffix` bytes are its suffix.
    void literal(LiteralKind kind, std::size_t start, std::size_t end, std::size_t suffix) {
        const std::string_view text = text_.substr(start, end - start);
        // Text without a carriage return is written directly, with no copy made here. Otherwise
        // the text gets shorter, but `suffix` stays right, because an identifier holds no carriage
        // return.
        if (text.find('\r') == std::string_view::npos) {
            writer_.literal(kind, text, suffix);
        } else {
            writer_.literal(kind, normalized(start, end, "bare CR not allowed in string"), suffix);
        }
        // Moves the lexer past the token, so handlers that end in `literal` need not do it.
        at_ = end;
    }

    // A literal whose quote is at `quote` and whose body ends at `close`: checked, suffixed.
    void finish_quoted(LiteralKind kind, Quoted form, std::size_t start, std::size_t quote, std::size_t close,
                       std::size_t closing_length) {
        const std::size_t body = quote + 1;
        if (auto error = detail::read_body(text_.substr(body, close - body), form, nullptr)) {
            // The error's offset counts from the body, so the body's start is added to get a place
            // in the whole text.
            fail(body + error->offset, std::move(error->message));
        }
        const std::size_t end = suffix_end(close + closing_length);
        // The last argument is the suffix length. For `"ab"u8` at 0, `close` is 3,
        // `closing_length` 1 and `end` 6, which leaves 2.
        literal(kind, start, end, end - close - closing_length);
    }

    // "...", b"..." or c"...": `start` is the literal's first byte, `quote` its `"`.
    void quoted(std::size_t start, std::size_t quote, LiteralKind kind) {
        // A backslash is skipped with the byte after it, so `\"` does not close the string. That
        // may step one past the end of the text, hence the `>=` below.
        std::size_t at = quote + 1;
        while (at < size() && text_[at] != '"') at += text_[at] == '\\' ? 2u : 1u;
        if (at >= size()) {
            fail(start, kind == LiteralKind::Str       ? "unterminated double quote string"
                        : kind == LiteralKind::ByteStr ? "unterminated double quote byte string"
                                                       : "unterminated C string");
        }
        const Quoted form = kind == LiteralKind::Str ? Quoted::Str : kind == LiteralKind::ByteStr ? Quoted::ByteStr : Quoted::CStr;
        finish_quoted(kind, form, start, quote, at, 1);
    }

    // r"...", br#"..."#, cr"...": `hashes_at` is the first byte after the prefix.
    void raw(std::size_t start, std::size_t hashes_at, LiteralKind kind) {
        std::size_t quote = hashes_at;
        while (at_char(quote, '#')) ++quote;
        const std::size_t hashes = quote - hashes_at;
        if (hashes > max_raw_hashes) {
            fail(start, "too many `#` symbols: raw strings may be delimited by up to 255 `#` symbols");
        }
        if (!at_char(quote, '"')) fail(quote, "found invalid character; only `#` is allowed in raw string delimitation");
        // Tries each `"` in turn until one is followed by enough `#`. In `r#"a"b"#` the quote at 4
        // has none and is passed over; the one at 6 has the needed one. Counting stops at
        // `hashes`, so further `#` are left for the next token.
        for (std::size_t at = quote + 1;;) {
            const void* found = std::memchr(text_.data() + at, '"', size() - at);
            if (found == nullptr) fail(start, "unterminated raw string");
            const auto close = static_cast<std::size_t>(static_cast<const char*>(found) - text_.data());
            std::size_t closing = close + 1;
            while (closing - close - 1 < hashes && at_char(closing, '#')) ++closing;
            if (closing - close - 1 == hashes) {
                const Quoted form = kind == LiteralKind::RawStr       ? Quoted::RawStr
                                    : kind == LiteralKind::RawByteStr ? Quoted::RawByteStr
                                                                      : Quoted::RawCStr;
                return finish_quoted(kind, form, start, quote, close, hashes + 1);
            }
            at = close + 1;
        }
    }

    // 'a' or b'a': `start` is the literal's first byte, `quote` its opening quote.
    void character(std::size_t start, std::size_t quote, LiteralKind kind) {
        // Steps over the first body character, or over a backslash and what it escapes, before
        // looking for the closing quote. So `'\''` ends at its last quote. A line feed ends the
        // search, which keeps an unclosed literal from running on through the file.
        std::size_t at = quote + 1 + (at_char(quote + 1, '\\') ? 2 : 1);
        while (at < size() && text_[at] != '\'' && text_[at] != '\n') ++at;
        if (!at_char(at, '\'')) {
            fail(start, kind == LiteralKind::Byte ? "unterminated byte constant" : "unterminated character literal");
        }
        finish_quoted(kind, kind == LiteralKind::Byte ? Quoted::Byte : Quoted::Char, start, quote, at, 1);
    }

    // A character literal, or the quote of a lifetime or label.
    void quote() {
        const std::size_t start = at_;
        if (start + 1 >= size()) fail(start, "unterminated character literal");
        if (text_[start + 1] == '\\') return character(start, start, LiteralKind::Char);
        const auto decoded = torv::utf8::decode(text_, start + 1);
        // A quote right after one character makes a literal, which tells `'a'` from the lifetime
        // `'a`. This precedes the test for an empty literal, so `''` fails as empty only when no
        // third quote follows.
        if (at_char(start + 1 + decoded.length, '\'')) return character(start, start, LiteralKind::Char);
        if (decoded.ch == '\'') fail(start, "empty character literal");
        if (!detail::is_ident_start(decoded.ch)) {
            fail(start, is_digit(text_[start + 1]) ? "lifetimes cannot start with a number" : "unterminated character literal");
        }
        const std::size_t end = ident_end(start + 1);
        // Catches `'ab'`, which would otherwise be read as the lifetime `'ab` and a stray quote.
        if (at_char(end, '\'')) fail(start, "character literal may only contain one codepoint");
        // A lifetime is written as two trees, a joint quote and an identifier, the shape that
        // `generic_param` expects.
        writer_.punct('\'', Spacing::Joint);
        writer_.ident(text_.substr(start + 1, end - start - 1), false);
        at_ = end;
    }

    void number() {
        const std::size_t start = at_;
        std::size_t at = start;
        LiteralKind kind = LiteralKind::Integer;
        // Moves over digits and `_` and tells whether it met a digit; `_` alone does not count.
        const auto skip_decimal = [&] {
            bool any = false;
            while (at < size() && (is_digit(text_[at]) || text_[at] == '_')) any |= text_[at++] != '_';
            return any;
        };
        if (text_[at] == '0' && (at_char(at + 1, 'x') || at_char(at + 1, 'o') || at_char(at + 1, 'b'))) {
            const char base = text_[at + 1];
            at += 2;
            bool any = false;
            while (at < size()) {
                const char c = text_[at];
                const bool hex_letter = base == 'x' && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
                // Another character ends the digits and may begin a suffix: in `0x1fu8` the `u`
                // stops the loop, leaving the suffix `u8`.
                if (c != '_' && !is_digit(c) && !hex_letter) break;
                // `0o18` fails at the `8`, which is not taken as the start of a new token.
                if ((base == 'o' && c > '7' && is_digit(c)) || (base == 'b' && c > '1' && is_digit(c))) {
                    fail(at, std::string("invalid digit for a base ") + (base == 'o' ? "8" : "2") + " literal");
                }
                any |= c != '_';
                ++at;
            }
            if (!any) fail(start, "no valid digits found for number");
        } else {
            skip_decimal();
            // The dot belongs to the number in `1.` and `1.5`, but not in the range `1..2`, the
            // method call `1.max(2)` or the field-like `1._a`.
            if (at_char(at, '.') && !at_char(at + 1, '.') && !at_char(at + 1, '_') && !ident_start_at(at + 1)) {
                kind = LiteralKind::Float;
                ++at;
                // `1.` ends here with no suffix, as the test above ruled out an identifier after
                // the dot.
                if (!(at < size() && is_digit(text_[at]))) return literal(kind, start, at, 0);
                skip_decimal();
            }
            if (at_char(at, 'e') || at_char(at, 'E')) {
                const std::size_t exponent = at++;
                if (at_char(at, '+') || at_char(at, '-')) ++at;
                // `1e5` and `1E-3` pass; `1e`, `1e+` and `1e_` fail at the `e`.
                if (!skip_decimal()) fail(exponent, "expected at least one digit in exponent");
                kind = LiteralKind::Float;
            }
        }
        // For `1.5f32`, `at` is 3 and `end` is 6, so the suffix has 3 bytes.
        const std::size_t end = suffix_end(at);
        literal(kind, start, end, end - at);
    }

    std::string_view text_;
    // The first byte not yet consumed. Each handler has to move it forward or fail, or `run` would
    // loop forever.
    std::size_t at_ = 0;
    // Declared before `writer_`, which is constructed from it; members are initialized in this
    // order.
    TokenStream out_;
    detail::Writer writer_;
    // The groups still open, innermost last.
    std::vector<OpenGroup> open_;
};

// The error `message` at a byte offset of `text`, with its 1-based line and column (columns
// count characters).
LexError located(std::string_view text, std::size_t offset, std::string message) {
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t at = 0; at < offset; ++at) {
        if (text[at] == '\n') {
            ++line;
            column = 1;
        } else {
            // Continuation bytes add nothing, so a character of several bytes counts once. In a
            // second line `éb`, the `b` is at column 2.
            column += !torv::utf8::is_continuation(static_cast<unsigned char>(text[at]));
        }
    }
    return LexError{line, column, std::move(message)};
}

}  // namespace

torv::Result<TokenStream, LexError> lex(std::string_view text) {
    try {
        return torv::Ok(Lexer(text).run());
    } catch (Failure& failure) {
        // The offset refers to `text`, so the same view must be passed here as was given to the
        // lexer.
        return torv::Err(located(text, failure.offset, std::move(failure.message)));
    }
}

}  // namespace rust_syntax
