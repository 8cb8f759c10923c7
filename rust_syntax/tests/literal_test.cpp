/*
 * Lexes short Rust texts and checks how the first token decodes as a string literal. The helper
 * folds the decoded value and the error message into one string, so each table row needs a single
 * expected text for either outcome.
 */
#include <gtest/gtest.h>

#include <string>

#include <rust_syntax/lexer.hpp>
#include <rust_syntax/literal.hpp>

namespace rust_syntax {
namespace {

std::string value_of(const std::string& text) {
    const TokenStream tokens = lex(text).value();
    auto value = string_literal_value(*tokens.begin());
    return value.is_ok() ? value.value() : "error: " + value.error();
}

TEST(StringLiteralValue, EscapesContinuationsAndRawStrings) {
    struct Case {
        const char* literal;
        // Held as std::string so that an embedded NUL survives: the escape row passes length 7 and
        // the hex and Unicode row 1 + 1 + 2 + 4 + 1 = 9 bytes.
        std::string value;
    };
    const Case cases[] = {
        {R"("plain")", "plain"},
        {R"("\n\r\t\\\0\'\"")", std::string("\n\r\t\\\0'\"", 7)},
        {R"("\x41\x7f\u{e9}\u{1F6_00}\u{0}")", std::string("A\x7f\xc3\xa9\xf0\x9f\x98\x80\0", 9)},
        {"\"a\\\n  \t b\\\r\n c\"", "abc"},
        {"\"line\r\nfeed\"", "line\nfeed"},
        {R"(r"a\n")", R"(a\n)"},
        {R"##(r#"say "hi""#)##", R"(say "hi")"},
        {R"###(r##"a"#b"##)###", R"(a"#b)"},
        {R"("suffixed"x)", "suffixed"},
        {R"(b"bytes")", "error: expected a string literal"},
        {R"(c"c")", "error: expected a string literal"},
        {"'c'", "error: expected a string literal"},
        {"1", "error: expected a string literal"},
        {"name", "error: expected a string literal"},
    };
    for (const Case& c : cases) EXPECT_EQ(value_of(c.literal), c.value) << c.literal;
}

}  // namespace
}  // namespace rust_syntax
