/*
 * Checks the text between the quotes of a Rust literal and, if asked, builds the value it stands
 * for. read_body makes a BodyReader for one body, whose loop hands each position to the escape
 * reader or the plain character reader. Both advance a shared cursor, append through put() and
 * record a failure in a shared field that the loop looks at after every step. The first error ends
 * the reading, and whatever was appended before it stays in the output, so the value is complete
 * only when no error comes back.
 */
#include "unescape.hpp"

#include "escape.hpp"

#include <torv/utf8.hpp>

namespace rust_syntax::detail {

namespace {

// The -1 for anything but a hex digit lets callers test and convert with the same function; they
// must test before doing arithmetic with the result.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Puts a character into an error message with control characters made visible: a tab comes out as
// a backslash and `t` between backquotes.
std::string quoted_char(char32_t ch) {
    std::string text = "`";
    append_escaped(text, ch, '`');
    return text + "`";
}

// Good for one body only, since the cursor and the error are not reset. It keeps a view of the
// body and a bare pointer to the output, so both must outlive it.
class BodyReader {
public:
    // The raw test relies on the order of Quoted: the raw forms come last, starting at RawStr. A
    // new form that has escapes must be added before RawStr.
    BodyReader(std::string_view body, Quoted form, std::string* value)
        : body_(body),
          value_(value),
          raw_(form >= Quoted::RawStr),
          bytes_(form == Quoted::ByteStr || form == Quoted::Byte || form == Quoted::RawByteStr),
          c_string_(form == Quoted::CStr || form == Quoted::RawCStr),
          single_(form == Quoted::Char || form == Quoted::Byte) {}

    std::optional<BodyError> read() {
        std::size_t characters = 0;
        while (at_ < body_.size()) {
            const std::size_t start = at_;
            // In a raw form a backslash is an ordinary character. False means either an error or a
            // line continuation, and only error_ tells them apart, so it is checked before
            // counting.
            const bool counted = body_[at_] == '\\' && !raw_ ? escape() : character();
            if (error_) return std::move(error_);
            if (counted) ++characters;
            // Testing inside the loop stops at the second character and reports its place: the
            // body `ab` fails at offset 1.
            if (single_ && characters > 1) return fail(start, "character literal may only contain one codepoint");
        }
        if (single_ && characters == 0) return fail(0, "empty character literal");
        return std::nullopt;
    }

private:
    std::optional<BodyError> fail(std::size_t offset, std::string message) {
        return BodyError{offset, std::move(message)};
    }
    // Unlike fail(), this keeps the error for read() to pick up and returns false, so the bool
    // readers can end with it in one statement.
    bool failed(std::size_t offset, std::string message) {
        error_ = BodyError{offset, std::move(message)};
        return false;
    }

    void put(char32_t ch) {
        if (value_ == nullptr) return;
        if (bytes_ || (c_string_ && ch < 0x100 && escaped_byte_)) {
            *value_ += static_cast<char>(ch);
        } else {
            torv::utf8::append(*value_, ch);
        }
    }

    // A character as it stands; false when it is not one of the literal's characters.
    bool character() {
        const std::size_t start = at_;
        const auto decoded = torv::utf8::decode(body_, at_);
        char32_t ch = decoded.ch;
        at_ += decoded.length;
        // A CR LF pair is read as one line feed. A lone CR is an error in strings, but in a
        // character or byte literal it falls through to the "must be escaped" check below.
        if (ch == '\r') {
            if (at_ < body_.size() && body_[at_] == '\n') {
                ++at_;
                ch = '\n';
            } else if (!single_) {
                return failed(start, raw_ ? "bare CR not allowed in raw string"
                                          : "bare CR not allowed in string, use \\r instead");
            }
        }
        // A replacement character that is really in the text is three bytes long, so a length of
        // one marks a byte that could not be decoded.
        if (decoded.length == 1 && ch == torv::utf8::replacement) return failed(start, "invalid UTF-8");
        if (bytes_ && ch >= 0x80) {
            return failed(start, single_ ? "non-ASCII character in byte literal"
                                         : "non-ASCII character in byte string literal");
        }
        if (c_string_ && ch == 0) return failed(start, "null characters in C string literals are not supported");
        if (single_ && (ch == '\n' || ch == '\r' || ch == '\t' || ch == '\'')) {
            return failed(start, "character constant must be escaped: " + quoted_char(ch));
        }
        // Clears what an earlier `\x` escape left behind. Without this, the `é` in the C string
        // body `\xffé` would be written as one byte, because its code E9 is below 0x100.
        escaped_byte_ = false;
        put(ch);
        return true;
    }

    // An escape; false when it stands for no character (a line continuation) or is malformed.
    bool escape() {
        // `start` stays on the backslash, which is where nearly every escape error is located.
        const std::size_t start = at_++;
        if (at_ == body_.size()) return failed(start, "incomplete escape");
        const char e = body_[at_++];
        escaped_byte_ = false;
        switch (e) {
            case 'n': return put_escape('\n');
            case 'r': return put_escape('\r');
            case 't': return put_escape('\t');
            case '\\': return put_escape('\\');
            case '\'': return put_escape('\'');
            case '"': return put_escape('"');
            case '0': return nul_checked(start, 0);
            case 'x': return hex_escape(start);
            case 'u': return unicode_escape(start);
            // A backslash before a line break drops the break and all blanks and breaks after it,
            // so `a\`, a new line and `  b` give `ab`. In a character or byte literal this is an
            // unknown escape instead.
            case '\r':
            case '\n':
                if (!single_) {
                    if (e == '\r' && (at_ == body_.size() || body_[at_] != '\n')) {
                        return failed(start + 1, "bare CR not allowed in string, use \\r instead");
                    }
                    while (at_ < body_.size() &&
                           (body_[at_] == ' ' || body_[at_] == '\t' || body_[at_] == '\n' || body_[at_] == '\r')) {
                        ++at_;
                    }
                    return false;
                }
                break;
            default: break;
        }
        // `e` may be just the first byte of a longer character, so the cursor goes back and the
        // whole character is decoded for the message.
        at_ = start + 1;
        const auto decoded = torv::utf8::decode(body_, at_);
        return failed(start, "unknown character escape: " + quoted_char(decoded.ch));
    }

    bool put_escape(char32_t ch) {
        put(ch);
        return true;
    }

    bool nul_checked(std::size_t start, char32_t ch) {
        if (c_string_ && ch == 0) return failed(start, "null characters in C string literals are not supported");
        put(ch);
        return true;
    }

    bool hex_escape(std::size_t start) {
        // The cursor is never past the end, so the subtraction cannot wrap, and the length test
        // runs before either digit is read.
        if (body_.size() - at_ < 2 || hex_value(body_[at_]) < 0 || hex_value(body_[at_ + 1]) < 0) {
            return failed(start, "numeric character escape is too short");
        }
        const auto code = static_cast<char32_t>(hex_value(body_[at_]) * 16 + hex_value(body_[at_ + 1]));
        at_ += 2;
        if (code > 0x7F && !bytes_ && !c_string_) {
            return failed(start, "out of range hex escape: must be a character code at most \\x7f");
        }
        // Must be set after escape() has cleared it and before put() runs inside nul_checked().
        escaped_byte_ = true;
        return nul_checked(start, code);
    }

    bool unicode_escape(std::size_t start) {
        if (bytes_) return failed(start, single_ ? "unicode escape in byte literal" : "unicode escape in byte string");
        if (at_ == body_.size() || body_[at_] != '{') return failed(start, "incorrect unicode escape sequence");
        ++at_;
        char32_t code = 0;
        std::size_t digits = 0;
        while (true) {
            if (at_ == body_.size()) return failed(start, "unterminated unicode escape");
            const char c = body_[at_++];
            if (c == '}') break;
            // Underscores are skipped and do not count as digits: `1_F600` has five digits and
            // gives 0x1F600. One before the first digit is an error.
            if (c == '_') {
                if (digits == 0) return failed(start, "invalid start of unicode escape: `_`");
                continue;
            }
            const int digit = hex_value(c);
            if (digit < 0) {
                // Goes back to the start of the offending character so that one of several bytes
                // is shown whole.
                --at_;
                return failed(start, "invalid character in unicode escape: " +
                                         quoted_char(torv::utf8::decode(body_, at_).ch));
            }
            // Six digits reach at most FFFFFF, so `code` cannot overflow; the range check after
            // the loop still has to refuse values such as 110000.
            if (++digits > 6) return failed(start, "overlong unicode escape: must have at most 6 hex digits");
            code = code * 16 + static_cast<char32_t>(digit);
        }
        if (digits == 0) return failed(start, "empty unicode escape: this escape must have at least 1 hex digit");
        if (code > 0x10FFFF) return failed(start, "invalid unicode character escape: must be at most 10FFFF");
        if (code >= 0xD800 && code <= 0xDFFF) {
            return failed(start, "invalid unicode character escape: must not be a surrogate");
        }
        return nul_checked(start, code);
    }

    std::string_view body_;
    std::string* value_;
    bool raw_;
    bool bytes_;
    bool c_string_;
    bool single_;
    bool escaped_byte_ = false;
    // Byte offset of the next unread character; each reader moves it forward, which is what ends
    // the loop in read().
    std::size_t at_ = 0;
    std::optional<BodyError> error_;
};

}  // namespace

std::optional<BodyError> read_body(std::string_view body, Quoted form, std::string* value) {
    return BodyReader(body, form, value).read();
}

}  // namespace rust_syntax::detail
