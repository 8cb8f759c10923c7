#include <gtest/gtest.h>

#include <string>

#include <rust_syntax/builders.hpp>
#include <rust_syntax/lexer.hpp>
#include <rust_syntax/printer.hpp>

namespace rust_syntax {
namespace {

TokenStream tokens(const char* text) { return lex(text).value(); }

// Prints `trees` and lexes the text again.
TokenStream reprinted(TokenStreamView trees) {
    const std::string text = print(trees);
    auto again = lex(text);
    if (again.is_err()) ADD_FAILURE() << text << ": " << again.error().to_string();
    return again.is_ok() ? std::move(again).value() : TokenStream();
}

TEST(Printer, TextsThatWouldJoinStaySeparate) {
    const char* texts[] = {
        "a b 1 2 \"x\" y 'c' 'd",              // words, literals and a lifetime after a literal
        "1 .max(2) 2. .min 1.0.max 0x1 .a",    // an integer or `2.` before `.`
        "r \"x\" b 'y' r # a br #x",           // prefixes that must not form literals
        "a + + b - -1 & & c ! ! d",            // alone punctuation before punctuation
        "a::b::<T>::c -> => ..= >>= <'a>",     // joint runs
        "< '_ > & 'static x",                  // a lifetime after punctuation
        "/ / a / * b",                         // would start comments
        "#![inner] #[outer] r#type r#match",   // attributes and raw identifiers
        "() [] {} ({[]}) f() {}; {}",          // empty groups
        "x.0.1 - 1i32 -1i32",                  // tuple index, negative literals
        "'a: loop { break 'a; }",              // a label
    };
    for (const char* text : texts) EXPECT_EQ(reprinted(tokens(text)), tokens(text)) << text;
}

TEST(Printer, BuiltTreesLexBack) {
    TokenStream stream;
    stream.push(raw_ident("r"));
    stream.append(i32_literal(-5));
    stream.push(string_literal("a \"b\" \\ \n\t\x01 é"));
    stream.push(char_literal('\''));
    stream.push(group(Delimiter::Brace, TokenStream()));
    stream.push(usize_literal(2));
    stream.push(ident("x"));
    EXPECT_EQ(reprinted(stream), stream);
}

TEST(Printer, WhatNoTextCanHold) {
    // A `None` group prints its contents; a joint `/` before `/` is written with a space.
    TokenStream stream;
    stream.push(group(Delimiter::None, tokens("a + b")));
    stream.push(punct('/', Spacing::Joint));
    stream.push(punct('/', Spacing::Alone));
    EXPECT_EQ(print(stream), "a+b/ /");
}

TEST(Printer, LinesEndAfterStatements) {
    EXPECT_EQ(print(tokens("#[a] fn f(x: u8, y: [u8; 2]) -> u8 { let a = 1; if a == 1 { x } else { y }; g() } "
                           "impl<T> S<T> where T: X { fn g() {} } const C: u8 = 0;")),
              "#[a] fn f(x: u8, y: [u8; 2]) -> u8 { let a = 1;\n"
              "if a == 1 { x } else { y };\n"
              "g() }\n"
              "impl<T> S<T> where T: X { fn g() {}\n"
              "}\n"
              "const C: u8 = 0;");
}

}  // namespace
}  // namespace rust_syntax
