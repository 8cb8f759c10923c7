/*
 * Builds single token trees and short streams from plain values, throwing `torv::Panic` on input
 * that the checks here or in the helpers reject. Most builders size a record, get zeroed slots
 * from `Access::new_tree`, then write the head and the text in place. Source text goes through
 * `lex` instead.
 */
#include <rust_syntax/builders.hpp>

#include <cstring>
#include <optional>
#include <string>

#include <rust_syntax/lexer.hpp>
#include <torv/panic.hpp>

#include "access.hpp"
#include "escape.hpp"
#include "ident.hpp"

namespace rust_syntax {

namespace {

using detail::Access;

TokenTree identifier(std::string_view name, bool raw) {
    if (!detail::is_identifier(name)) throw torv::Panic("`" + std::string(name) + "` is not a valid identifier");
    TokenTree tree = Access::new_tree(detail::ident_slots(name.size()));
    // The slots are zeroed beforehand, so the bytes after the name stay zero, as comparing trees
    // by their bytes requires.
    std::memcpy(detail::ident_head(Access::data(tree), name.size(), raw), name.data(), name.size());
    return tree;
}

// `text` includes the suffix, whose length counts bytes at its end; nothing is checked here, so
// callers must pass well-formed source text.
TokenTree literal(LiteralKind kind, std::string_view text, std::size_t suffix_length) {
    TokenTree tree = Access::new_tree(detail::literal_slots(text.size()));
    std::memcpy(detail::literal_head(Access::data(tree), kind, text.size(), suffix_length), text.data(), text.size());
    return tree;
}

}  // namespace

TokenTree ident(std::string_view name) { return identifier(name, false); }

TokenTree raw_ident(std::string_view name) {
    // Checked first, so a refused name gets its own message rather than the general one.
    if (detail::refuses_raw(name)) throw torv::Panic(detail::raw_refusal(name));
    return identifier(name, true);
}

TokenTree punct(char ch, Spacing spacing) {
    // `strchr` also finds the terminating zero, so '\0' needs its own test.
    if (ch == '\0' || std::strchr("=<>!~+-*/%^&|@.,;:#$?'", ch) == nullptr) {
        throw torv::Panic(std::string("`") + ch + "` is not a punctuation character");
    }
    TokenTree tree = Access::new_tree(1);
    Access::data(tree)[0] = detail::punct_slot(ch, spacing);
    return tree;
}

TokenTree group(Delimiter delimiter, TokenStreamView trees) {
    const std::size_t inner = trees.slot_count();
    TokenTree tree = Access::new_tree(inner + 2);
    detail::Slot* out = Access::data(tree);
    out[0] = detail::head(detail::Tag::Open, static_cast<std::uint8_t>(delimiter), inner);
    // An empty view may hold null pointers, which `memcpy` must not be given even for zero bytes.
    if (inner > 0) std::memcpy(out + 1, trees.first_slot(), inner * sizeof(detail::Slot));
    out[inner + 1] = detail::head(detail::Tag::Close, static_cast<std::uint8_t>(delimiter), inner);
    return tree;
}

TokenTree string_literal(std::string_view text) {
    const std::optional<std::string> quoted = detail::quoted_string(text);
    if (!quoted) throw torv::Panic("a string literal holds UTF-8 text");
    return literal(LiteralKind::Str, *quoted, 0);
}

TokenTree char_literal(char32_t ch) {
    if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
        throw torv::Panic("a character literal holds a Unicode scalar value");
    }
    std::string quoted = "'";
    detail::append_escaped(quoted, ch, '\'');
    quoted += '\'';
    return literal(LiteralKind::Char, quoted, 0);
}

TokenStream i32_literal(std::int32_t value) {
    TokenStream stream;
    // Widened so that the lowest value can be negated: -2147483648 becomes `-` and
    // `2147483648i32`.
    const std::int64_t wide = value;
    if (wide < 0) stream.push(punct('-', Spacing::Alone));
    stream.push(literal(LiteralKind::Integer, std::to_string(wide < 0 ? -wide : wide) + "i32", 3));
    return stream;
}

TokenTree usize_literal(std::size_t value) {
    return literal(LiteralKind::Integer, std::to_string(value) + "usize", 5);
}

// The position and message of a `LexError` are dropped.
TokenStream source_tokens(std::string_view text) {
    auto tokens = lex(text);
    if (tokens.is_err()) throw torv::Panic("invalid token stream");
    return std::move(tokens).value();
}

}  // namespace rust_syntax
