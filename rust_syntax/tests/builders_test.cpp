/*
 * Compares the trees and streams made by the builder functions with what the lexer makes of the
 * same Rust text, so that built code and lexed code are interchangeable. The cases also cover the
 * printed text of literals and the panic messages for arguments that have no valid token.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <rust_syntax/builders.hpp>
#include <rust_syntax/lexer.hpp>
#include <rust_syntax/literal.hpp>

#include "expect_panic.hpp"

namespace rust_syntax {
namespace {

// Only for texts that lex without error, since the result is unwrapped without a check.
TokenStream tokens(const char* text) { return lex(text).value(); }

// `name` in backquotes, followed by `rest`.
std::string message(const char* name, const char* rest) {
    // For example, `1x` and " is not a valid identifier" give the panic text for that name, with
    // the name in backquotes.
    std::string text = "`";
    text += name;
    text += "`";
    return text + rest;
}

TEST(Builders, Identifiers) {
    EXPECT_EQ(TokenStream(ident("state")), tokens("state"));
    // A keyword is accepted as a plain identifier; the builder checks the spelling, not whether
    // the word is reserved.
    EXPECT_EQ(TokenStream(ident("fn")), tokens("fn"));
    EXPECT_EQ(TokenStream(ident("größe")), tokens("größe"));
    EXPECT_EQ(TokenStream(raw_ident("type")), tokens("r#type"));
    EXPECT_EQ(TokenStream(raw_ident("ANY")), tokens("r#ANY"));
    // These names are valid for ident() or as keywords but have no `r#` form, so they get a
    // message of their own, unlike names that are misspelled.
    for (const char* name : {"self", "Self", "super", "crate", "_"}) {
        EXPECT_PANIC(raw_ident(name), message(name, " cannot be a raw identifier"));
    }
    for (const char* name : {"", "a-b", "1x", "a b"}) {
        EXPECT_PANIC(ident(name), message(name, " is not a valid identifier"));
        EXPECT_PANIC(raw_ident(name), message(name, " is not a valid identifier"));
    }
}

TEST(Builders, StringLiteralsHoldExactlyTheirText) {
    struct Case {
        std::string text;
        const char* literal;
    };
    const Case cases[] = {
        {"plain", R"("plain")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"back\\slash", R"("back\\slash")"},
        {"line\nfeed\r\ttab", R"("line\nfeed\r\ttab")"},
        {std::string("nul\0", 4), R"("nul\0")"},
        {"\x01\x1f\x7f\xc2\x85", R"("\u{1}\u{1f}\u{7f}\u{85}")"},
        {"it's é ✓", R"("it's é ✓")"},
        {"", R"("")"},
    };
    for (const Case& c : cases) {
        // Each text is checked three ways: the exact spelling, equality with the lexed literal,
        // and the way back from the literal to the text.
        const TokenTree literal = string_literal(c.text);
        EXPECT_EQ(literal.text(), c.literal);
        EXPECT_EQ(TokenStream(literal), tokens(c.literal));
        EXPECT_EQ(string_literal_value(literal).value(), c.text);
    }
    // The byte FF occurs nowhere in valid UTF-8.
    EXPECT_PANIC(string_literal("\xff"), "a string literal holds UTF-8 text");
}

TEST(Builders, CharacterLiterals) {
    EXPECT_EQ(char_literal('a').text(), "'a'");
    // Only the quote that would end the literal is escaped: `'` here but not `"`, and the reverse
    // in string literals.
    EXPECT_EQ(char_literal('\'').text(), R"('\'')");
    EXPECT_EQ(char_literal('"').text(), R"('"')");
    EXPECT_EQ(char_literal('\\').text(), R"('\\')");
    EXPECT_EQ(char_literal('\0').text(), R"('\0')");
    EXPECT_EQ(char_literal('\x7f').text(), R"('\u{7f}')");
    EXPECT_EQ(char_literal(U'é').text(), "'é'");
    EXPECT_EQ(TokenStream(char_literal('\n')), tokens(R"('\n')"));
    // D800 is the first surrogate and 110000 is one past the last code point, the two ways to miss
    // a scalar value.
    EXPECT_PANIC(char_literal(0xD800), "a character literal holds a Unicode scalar value");
    EXPECT_PANIC(char_literal(0x110000), "a character literal holds a Unicode scalar value");
}

TEST(Builders, SuffixedIntegers) {
    EXPECT_EQ(i32_literal(0), tokens("0i32"));
    EXPECT_EQ(i32_literal(3), tokens("3i32"));
    // A negative number is two tokens, a minus sign and an unsigned literal, which is why this
    // builder gives a stream and usize_literal a single tree.
    EXPECT_EQ(i32_literal(-1), tokens("-1i32"));
    // The magnitude 2147483648 does not fit an int32_t, so negating the value in 32 bits would
    // overflow.
    EXPECT_EQ(i32_literal(INT32_MIN), tokens("-2147483648i32"));
    EXPECT_EQ((*i32_literal(-1).begin()).spacing(), Spacing::Alone);
    EXPECT_EQ(TokenStream(usize_literal(2)), tokens("2usize"));
    EXPECT_EQ(usize_literal(0).suffix(), "usize");
}

TEST(Builders, PunctuationGroupsAndFixedText) {
    EXPECT_EQ(TokenStream(group(Delimiter::Bracket, tokens("a, b"))), tokens("[a, b]"));
    EXPECT_EQ(TokenStream(group(Delimiter::Parenthesis, TokenStream())), tokens("()"));
    TokenStream arrow;
    // An arrow is two punctuation trees; Joint on the first ties it to the second, as the lexer
    // does for `->`.
    arrow.push(punct('-', Spacing::Joint));
    arrow.push(punct('>', Spacing::Alone));
    EXPECT_EQ(arrow, tokens("->"));
    EXPECT_PANIC(punct('a', Spacing::Alone), "`a` is not a punctuation character");
    EXPECT_EQ(source_tokens("state.skip(1)"), tokens("state . skip ( 1 )"));
    EXPECT_PANIC(source_tokens("state.skip(1"), "invalid token stream");
}

}  // namespace
}  // namespace rust_syntax
