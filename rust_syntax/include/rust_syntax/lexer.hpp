#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <rust_syntax/token.hpp>
#include <torv/result.hpp>

namespace rust_syntax {

// Why a text is not a token stream, and where: 1-based line and column (columns count
// characters).
struct LexError {
    std::size_t line;
    std::size_t column;
    std::string message;

    // "line:column: message"
    std::string to_string() const;
    friend bool operator==(const LexError&, const LexError&) = default;
};

// The longest text `lex` reads; the slot counts of streams stay within 32 bits.
inline constexpr std::size_t max_lexed_size = std::size_t{1} << 30;

// The token trees of Rust source text. Whitespace and comments separate tokens; a doc comment
// (`///`, `//!`, `/** */`, `/*! */`) becomes the attribute `#[doc = r"..."]` or
// `#![doc = r"..."]` with its text as a raw string (an escaped one where a raw string would need
// more than 255 `#`); a punctuation character is joint when the next character is one too (a
// quote that starts a lifetime or a comment does not count); the quote of a lifetime or label is
// a joint `'` before the identifier. The text must be valid
// UTF-8 with balanced, matching delimiters; literals are checked as the language defines them.
torv::Result<TokenStream, LexError> lex(std::string_view text);

}  // namespace rust_syntax
