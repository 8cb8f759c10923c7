/*
 * Checks how parse_derive collects grammar sources from the attributes of a Rust item, notes
 * non_exhaustive, and refuses malformed attributes. Each test writes the item as source text,
 * which parsed lexes and reads as derive input before handing it to parse_derive. The tests then
 * compare the sources and the derive data, or the panic message. No grammar file is opened, so the
 * paths need not exist.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <rust_syntax/derive_input.hpp>
#include <rust_syntax/lexer.hpp>
#include <torv_generator/parse_derive.hpp>

#include "expect_panic.hpp"

namespace torv_generator::parse_derive {
namespace {

constexpr const char* no_grammar =
    "a grammar file needs to be provided with the #[grammar = \"PATH\"] or "
    "#[grammar_inline = \"GRAMMAR CONTENTS\"] attribute";
// Expected when a grammar attribute has no `= value` part; the wording says `grammar` for
// grammar_inline too.
constexpr const char* not_name_value = "grammar attribute must be of the form `grammar = \"...\"`";
constexpr const char* not_a_string = "grammar attribute must be a string";

// Both earlier steps are unwrapped with value(), so an item must lex and read as a derive input
// for a test to reach parse_derive. The pair holds the derive data first, then the sources.
std::pair<ParsedDerive, std::vector<GrammarSource>> parsed(const std::string& item) {
    return parse_derive(rust_syntax::read_derive_input(rust_syntax::lex(item).value()).value());
}

GrammarSource file(const char* path) { return {GrammarSource::Kind::File, path}; }
GrammarSource inline_grammar(const char* text) { return {GrammarSource::Kind::Inline, text}; }

TEST(ParseDerive, SourcesInAttributeOrder) {
    // Escapes are resolved twice for the last path: C++ turns four backslashes into two, and the
    // Rust literal turns those into one. The raw string keeps its inner quotes, and the doc
    // attribute adds no source.
    const auto [derive, sources] = parsed(
        "#[derive(Parser)] #[grammar = \"a.torv\"] #[doc = \"x\"] #[grammar_inline = r#\"b = { \"b\" }\"#] "
        "#[grammar = \"c\\\\d.torv\"] pub struct r#P<'a, T: Clone>(&'a T);");
    EXPECT_EQ(sources, (std::vector<GrammarSource>{file("a.torv"), inline_grammar("b = { \"b\" }"), file("c\\d.torv")}));
    // A raw identifier keeps its `r#` prefix.
    EXPECT_EQ(derive.name.debug(), "r#P");
    // The lifetime `'a` counts as a parameter beside `T`.
    ASSERT_EQ(derive.generics.params.size(), 2u);
    EXPECT_FALSE(derive.non_exhaustive);
    // Repeating the same attribute adds a source each time instead of replacing the earlier one.
    EXPECT_EQ(parsed("#[grammar_inline = \"a\"] #[grammar_inline = \"b\"] enum E {}").second,
              (std::vector<GrammarSource>{inline_grammar("a"), inline_grammar("b")}));
}

TEST(ParseDerive, NonExhaustiveInAnyForm) {
    EXPECT_TRUE(parsed("#[non_exhaustive] #[grammar = \"a\"] struct P;").first.non_exhaustive);
    // Only the attribute's path decides: arguments do not matter, nor does its place before or
    // after the grammar, but the two-segment path in the next check is not a match.
    EXPECT_TRUE(parsed("#[grammar = \"a\"] #[non_exhaustive(x)] struct P;").first.non_exhaustive);
    EXPECT_FALSE(parsed("#[grammar = \"a\"] #[a::non_exhaustive] struct P;").first.non_exhaustive);
}

TEST(ParseDerive, Failures) {
    struct Case {
        const char* item;
        const char* message;
    };
    // A path that is not exactly the one plain segment `grammar` or `grammar_inline` is passed
    // over, so `r#grammar`, `::grammar` and `grammar::x` end in the message for no grammar at all.
    // Once the path matches, the form is checked, then the value: byte strings, C strings,
    // characters, suffixed strings and macro calls do not count as strings.
    const Case cases[] = {
        {"struct P;", no_grammar},
        {"#[derive(Parser)] #[doc = \"x\"] #[r#grammar = \"a\"] #[::grammar = \"a\"] #[grammar::x = \"a\"] struct P;",
         no_grammar},
        {"#[grammar] struct P;", not_name_value},
        {"#[grammar(\"a.torv\")] struct P;", not_name_value},
        {"#[grammar_inline] struct P;", not_name_value},
        {"#[grammar = 1] struct P;", not_a_string},
        {"#[grammar = b\"a\"] struct P;", not_a_string},
        {"#[grammar_inline = c\"a\"] struct P;", not_a_string},
        {"#[grammar = 'a'] struct P;", not_a_string},
        {"#[grammar = true] struct P;", not_a_string},
        {"#[grammar = \"a\"suffix] struct P;", not_a_string},
        {"#[grammar_inline = concat!(\"a\")] struct P;", not_a_string},
        // Every attribute is examined before any file is read: the second one fails first.
        {"#[grammar = \"missing.torv\"] #[grammar] struct P;", not_name_value},
    };
    for (const Case& c : cases) EXPECT_PANIC(parsed(c.item), c.message);
}

}  // namespace
}  // namespace torv_generator::parse_derive
