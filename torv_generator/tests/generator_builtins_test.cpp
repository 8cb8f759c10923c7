/*
 * Checks the list of built-in rules and the Rust functions generated for them. The first test
 * compares the names and their order, fixed rules before Unicode properties, and that repeated
 * calls return the same list. The second looks up functions by name and compares them, as token
 * trees, with text assembled from the shared attributes and signature below.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <torv/unicode.hpp>
#include <torv_generator/generator.hpp>

#include "generated_code.hpp"

namespace torv_generator::generator {
namespace {

using testing::same_code;

const std::string frame_head =
    "#[inline] #[allow(dead_code, non_snake_case, unused_variables)] ";
// Follows the function's name directly, so each expected text is attributes, visibility, name,
// this signature and then the body.
const std::string signature =
    "(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> "
    "::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>>";

// `expected` takes its Unicode names from the runtime's own list, so a name lost there would go
// unnoticed in the comparison. The fixed total catches that: 19 fixed names and 259 properties
// make 278.
TEST(BuiltinRules, FixedRulesThenOnePerUnicodePropertyName) {
    const std::vector<BuiltinRule>& rules = generate_builtin_rules();
    std::vector<std::string_view> names;
    for (const BuiltinRule& rule : rules) names.push_back(rule.name);
    std::vector<std::string_view> expected = {
        "ANY", "EOI", "SOI", "PEEK", "PEEK_ALL", "POP", "POP_ALL", "DROP", "ASCII_DIGIT", "ASCII_NONZERO_DIGIT",
        "ASCII_BIN_DIGIT", "ASCII_OCT_DIGIT", "ASCII_HEX_DIGIT", "ASCII_ALPHA_LOWER", "ASCII_ALPHA_UPPER",
        "ASCII_ALPHA", "ASCII_ALPHANUMERIC", "ASCII", "NEWLINE"};
    for (const std::string_view name : torv::unicode::unicode_property_names()) expected.push_back(name);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(names.size(), 278u);
    // Built once: every call gives the same list.
    EXPECT_EQ(&generate_builtin_rules(), &rules);
}

TEST(BuiltinRules, TheFunctionsOfFixedAndUnicodeRules) {
    const std::vector<BuiltinRule>& rules = generate_builtin_rules();
    // Returns a view into the shared list, not a copy of the tokens; an unknown name throws, so a
    // misspelt lookup cannot pass as an empty function.
    const auto function = [&](std::string_view name) {
        for (const BuiltinRule& rule : rules) {
            if (rule.name == name) return rule.function.view();
        }
        throw std::runtime_error("no built-in rule " + std::string(name));
    };
    // Only the fixed rules are `pub`, so the Unicode expectations further down spell out their own
    // text.
    const auto fixed = [&](const std::string& name, const std::string& body) {
        return frame_head + "pub fn " + name + signature + " { " + body + " }";
    };
    EXPECT_TRUE(same_code(function("ANY"), fixed("ANY", "state.skip(1)")));
    EXPECT_TRUE(same_code(function("EOI"), fixed("EOI", "state.rule(Rule::EOI, |state| state.end_of_input())")));
    EXPECT_TRUE(same_code(function("PEEK_ALL"), fixed("PEEK_ALL", "state.stack_match_peek()")));
    EXPECT_TRUE(same_code(function("ASCII_HEX_DIGIT"),
                          fixed("ASCII_HEX_DIGIT", "state.match_range('0'..'9').or_else(|state| state.match_range("
                                                   "'a'..'f')).or_else(|state| state.match_range('A'..'F'))")));
    // The raw string leaves the backslashes for the Rust lexer, so the expected range has escaped
    // bounds instead of a NUL byte in the source.
    EXPECT_TRUE(same_code(function("ASCII"), fixed("ASCII", R"(state.match_range('\x00'..'\x7f'))")));
    EXPECT_TRUE(same_code(function("NEWLINE"),
                          fixed("NEWLINE", R"(state.match_string("\n").or_else(|state| state.match_string("\r\n")))"
                                           R"(.or_else(|state| state.match_string("\r")))")));
    // Unicode rules are private and hand their predicate to the runtime.
    EXPECT_TRUE(same_code(function("ALPHABETIC"), frame_head + "fn ALPHABETIC" + signature +
                                                      " { state.match_char_by(::torv::unicode::ALPHABETIC) }"));
    EXPECT_TRUE(same_code(function("ZANABAZAR_SQUARE"),
                          frame_head + "fn ZANABAZAR_SQUARE" + signature +
                              " { state.match_char_by(::torv::unicode::ZANABAZAR_SQUARE) }"));
}

}  // namespace
}  // namespace torv_generator::generator
