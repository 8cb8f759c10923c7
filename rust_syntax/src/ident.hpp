#pragma once

#include <string>
#include <string_view>

// The lexical rules of identifiers.
namespace rust_syntax::detail {

// Unicode XID_Start and XID_Continue, from tables generated at build time.
bool is_xid_start(char32_t ch);
bool is_xid_continue(char32_t ch);

// The first character of an identifier: XID_Start or `_`.
inline bool is_ident_start(char32_t ch) { return ch == '_' || is_xid_start(ch); }

// An identifier's name: an identifier start followed by XID_Continue characters.
bool is_identifier(std::string_view name);

// `_`, `self`, `Self`, `super` and `crate` cannot be written `r#name`.
bool refuses_raw(std::string_view name);

// "`NAME` cannot be a raw identifier"
std::string raw_refusal(std::string_view name);

// The words that are not identifiers unless written raw (the strict and reserved keywords of
// the 2021 edition); `_` is none either.
bool is_keyword(std::string_view name);

}  // namespace rust_syntax::detail
