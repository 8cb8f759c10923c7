#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <rust_syntax/token.hpp>

// Token trees made from values, as the code generator needs them. A builder refuses a value
// that no token can hold by throwing torv::Panic.
namespace rust_syntax {

// An identifier (keywords included); fails with "`NAME` is not a valid identifier".
TokenTree ident(std::string_view name);

// `r#name`; fails with "`NAME` cannot be a raw identifier" for `_`, `self`, `Self`, `super` and
// `crate`, and as `ident` does for a name that is no identifier.
TokenTree raw_ident(std::string_view name);

// One punctuation character of `=<>!~+-*/%^&|@.,;:#$?'`; fails with "`C` is not a punctuation
// character" for any other.
TokenTree punct(char ch, Spacing spacing);

// A group holding copies of the trees.
TokenTree group(Delimiter delimiter, TokenStreamView trees);

// A string literal whose value is exactly `text`: `"` and `\` escaped, line feed, carriage
// return, tab and NUL as `\n`, `\r`, `\t`, `\0`, other control characters as `\u{..}`, every
// other character as it stands. Fails with "a string literal holds UTF-8 text" for bytes that are
// not valid UTF-8.
TokenTree string_literal(std::string_view text);

// A character literal, escaped as string literals are (`'` in place of `"`); fails with
// "a character literal holds a Unicode scalar value" for a surrogate or a value past U+10FFFF.
TokenTree char_literal(char32_t ch);

// `0i32`, `3i32`; a negative value is the punctuation `-` and the literal of its magnitude
// (`-1i32` is `-` and `1i32`), as the text `-1i32` lexes.
TokenStream i32_literal(std::int32_t value);

// `0usize`, `2usize`.
TokenTree usize_literal(std::size_t value);

// The trees of fixed Rust source text; fails with "invalid token stream" when it does not lex.
TokenStream source_tokens(std::string_view text);

}  // namespace rust_syntax
