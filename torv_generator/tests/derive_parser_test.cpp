/*
 * Runs the whole derive on Rust source text, through a fixture that lexes the item and hands it to
 * `derive_parser`. One test feeds items that fail at successively later stages and compares the
 * panic messages. The other takes a valid item and cuts the output into constant, enumeration and
 * implementation by counting token trees, so both the content and the order of the parts are
 * checked.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include <rust_syntax/printer.hpp>
#include <torv_generator/lib.hpp>

#include "expect_panic.hpp"
#include "generated_code.hpp"
#include "manifest_dir.hpp"

namespace torv_generator {
namespace {

using rust_syntax::TokenStream;
using rust_syntax::TokenStreamView;
using testing::rust;
using testing::same_code;

class DeriveParser : public ManifestDir {
protected:
    // `item` is Rust source for the whole item, attributes included; a false `include_grammar`
    // leaves out the constant with the grammar files' text.
    static TokenStream derived(const std::string& item, bool include_grammar = true) {
        return derive_parser(rust(item), include_grammar);
    }
};

// The trees of `stream` from the `first`-th on, `count` of them (all the rest by default).
TokenStream trees(TokenStreamView stream, std::size_t first, std::size_t count = std::size_t(-1)) {
    TokenStream part;
    std::size_t index = 0;
    for (const rust_syntax::TokenTreeView tree : stream) {
        // The first test keeps the unsigned subtraction from wrapping, and subtracting rather than
        // adding `first + count` keeps the default count from overflowing. With `first` 2 and
        // `count` 3, the indices 2, 3 and 4 pass.
        if (index >= first && index - first < count) part.push(tree);
        ++index;
    }
    return part;
}

TEST_F(DeriveParser, EachStageFailsWithItsMessageAndStopsTheRoad) {
    write("first.torv", "a = { \"a\" }\n");
    write("src/second.torv", "b = \"b\" }\n");
    struct Case {
        const char* item;
        const char* message;
    };
    const Case cases[] = {
        {"fn f() {}", "called `Result::unwrap()` on an `Err` value: Error(\"expected `struct`, `enum` or `union`\")"},
        {"#[derive(Parser)] struct P;",
         "a grammar file needs to be provided with the #[grammar = \"PATH\"] or #[grammar_inline = \"GRAMMAR "
         "CONTENTS\"] attribute"},
        // Every attribute is examined before a file is read, and every file read before parsing.
        {"#[grammar = \"missing.torv\"] #[grammar = 1] struct P;", "grammar attribute must be a string"},
        {"#[grammar = \"missing.torv\"] #[grammar_inline = \"a = {\"] struct P;",
         "error opening \"missing.torv\": No such file or directory (os error 2)"},
        {"#[grammar_inline = \"a { \\\"x\\\" }\"] struct P;",
         "error parsing \n"
         " --> 1:3\n"
         "  |\n"
         "1 | a { \"x\" }\n"
         "  |   ^---\n"
         "  |\n"
         "  = expected `=`"},
        // The name checks report all their errors in one message.
        {"#[grammar_inline = \"a = { b ~ c }\"] struct P;",
         "grammar error\n"
         "\n"
         " --> 1:7\n"
         "  |\n"
         "1 | a = { b ~ c }\n"
         "  |       ^\n"
         "  |\n"
         "  = rule b is undefined\n"
         "\n"
         " --> 1:11\n"
         "  |\n"
         "1 | a = { b ~ c }\n"
         "  |           ^\n"
         "  |\n"
         "  = rule c is undefined"},
        // The left recursion of `c` is a fault of a later stage, not reported with `b`.
        {"#[grammar_inline = \"a = { b }\nc = { c }\"] struct P;",
         "grammar error\n"
         "\n"
         " --> 1:7\n"
         "  |\n"
         "1 | a = { b }\n"
         "  |       ^\n"
         "  |\n"
         "  = rule b is undefined"},
        // Lines count in the joined text of both files.
        {"#[grammar = \"first.torv\"] #[grammar = \"second.torv\"] struct P;",
         "error parsing \n"
         " --> 2:5\n"
         "  |\n"
         "2 | b = \"b\" }\n"
         "  |     ^---\n"
         "  |\n"
         "  = expected `{`, `_`, `@`, `$`, or `!`"},
        {"#[grammar_inline = \"self = { \\\"x\\\" }\"] struct P;", "`self` cannot be a raw identifier"},
    };
    for (const Case& c : cases) {
        // The trace adds the item's source to a failure, since the rows share one assertion.
        SCOPED_TRACE(c.item);
        EXPECT_PANIC(derived(c.item), c.message);
    }
}

TEST_F(DeriveParser, TheConstantTheEnumerationAndTheImplementationInThatOrder) {
    // The file uses `b`, which only the inline attribute defines, so the item is valid only if
    // both sources are joined before the names are checked.
    write("src/g.torv", "//! The grammar.\n/// Rule a.\na = { \"x\" ~ b ~ EOI }\n");
    const std::string item =
        "/// The parser.\n#[derive(Parser)] #[grammar = \"g.torv\"] #[non_exhaustive] "
        "#[grammar_inline = \"b = @{ \\\"y\\\" }\"] pub struct P<'a, T: Clone> where T: Copy { t: &'a T }";
    const TokenStream with = derived(item);
    const TokenStream without = derived(item, false);
    // The two outputs differ only by the constant, so the difference in size is its number of
    // trees; the comparison of the remainder below confirms this.
    const std::size_t constant = with.size() - without.size();
    // The array has one entry although there are two sources, because inline text has no file to
    // include.
    EXPECT_TRUE(same_code(trees(with, 0, constant),
                          "#[allow(non_upper_case_globals)] const _TORV_GRAMMAR_P: [&'static str; 1usize] = "
                          "[include_str!(\"" + (root_ / "src/g.torv").string() + "\")];"));
    EXPECT_EQ(trees(with, constant), without);

    // `EOI` gets a variant because rule `a` uses it, but `all_rules` lists only the grammar's own
    // rules.
    const std::string enumeration =
        "#[doc = \"The grammar.\"] "
        "#[allow(dead_code, non_camel_case_types, clippy::upper_case_acronyms)] "
        "#[derive(Clone, Copy, Debug, Eq, Hash, Ord, PartialEq, PartialOrd)] #[non_exhaustive] "
        "pub enum Rule { #[doc = \"End-of-input\"] EOI, #[doc = \"Rule a.\"] r#a, r#b } "
        "impl Rule { pub fn all_rules() -> &'static [Rule] { &[Rule::r#a, Rule::r#b] } }";
    const std::size_t enumeration_trees = rust(enumeration).size();
    EXPECT_TRUE(same_code(trees(without, 0, enumeration_trees), enumeration));
    const std::string header = "#[allow(clippy::all)] impl<'a, T: Clone> ::torv::Parser<Rule> for P<'a, T> where T: Copy";
    // The implementation's body is a single brace group, which accounts for the one extra tree in
    // the final count.
    const std::size_t header_trees = rust(header).size();
    EXPECT_TRUE(same_code(trees(without, enumeration_trees, header_trees), header));
    // The body of the implementation follows, and nothing after it.
    EXPECT_EQ(without.size(), enumeration_trees + header_trees + 1);
}

}  // namespace
}  // namespace torv_generator
