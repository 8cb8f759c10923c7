/*
 * Tests the lexer on small texts, on malformed ones, on very deep nesting and on real Rust crates.
 * The tables compare the debug form of the trees, or the located error, with an expected string.
 * The larger tests check a round trip instead: the trees are printed, lexed again and must equal
 * the first ones. That property covers the printer as well as the lexer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <rust_syntax/lexer.hpp>
#include <rust_syntax/printer.hpp>

namespace rust_syntax {
namespace {

// The debug form of the trees of `text`, or "error L:C: message".
std::string lexed(const std::string& text) {
    // Success and failure both end up in one string, so a single table format serves valid and
    // malformed texts.
    auto tokens = lex(text);
    if (tokens.is_err()) return "error " + tokens.error().to_string();
    return tokens.value().debug();
}

// `trees` holds the expected debug form or, for malformed text, the whole error line.
struct Case {
    const char* text;
    const char* trees;
};

TEST(Lexer, TrickyCases) {
    const Case cases[] = {
        // Comments, nested ones included, separate tokens and leave nothing.
        {"a /* x /* y */ z */ b // c\nd", "a b d"},
        {"a/**/b/***/c", "a b c"},
        // Raw strings and identifiers.
        {R"(r#"a "quoted" b"# r"x" br##"#"##)", R"(r#"a "quoted" b"# r"x" br##"#"##)"},
        {"r#type r#match", "r#type r#match"},
        // A character literal against a lifetime and a label.
        {"'a' 'a 'b: loop", "'a' 'a 'b : loop"},
        {"'\\'' '\"' '\\u{1F600}' '😀'", "'\\'' '\"' '\\u{1F600}' '😀'"},
        {"&'static str", "& 'static str"},
        // Numbers: floats, suffixes, exponents, ranges, tuple indexes, bases.
        {"1.0e5f32 1e10 2.5E-3 1_000u64 0x1Fu8 0o17 0b1010_1010", "1.0e5f32 1e10 2.5E-3 1_000u64 0x1Fu8 0o17 0b1010_1010"},
        {"1..=2 1..2 1. x.0.1 1.foo() 1.0.max(2.)", "1 ..= 2 1 .. 2 1. x . 0.1 1 . foo () 1.0 . max (2.)"},
        {"2.f32", "2 . f32"},
        // Joint punctuation, turbofish, paths, arrows.
        {"a::<>::b -> => >>= ..= #![x]", "a ::<>:: b -> => >>= ..= #! [x]"},
        {"a + -b, !c", "a + - b , ! c"},
        // A punctuation character before a comment or a lifetime is alone.
        {"+// c\n-/* c */* <'a>", "+ - * < 'a >"},
        // Byte, C and byte-string literals, and literal suffixes.
        {R"(b'\x7f' b'a' b"\xff\n" c"hi\u{1F600}" cr"x" "s"suffix 'c'_x)",
         R"(b'\x7f' b'a' b"\xff\n" c"hi\u{1F600}" cr"x" "s"suffix 'c'_x)"},
        // A string with a line continuation, and a carriage return and line feed read as a line feed.
        {"\"a\\\n   b\" \"x\r\ny\"", "\"a\\\n   b\" \"x\ny\""},
        // Identifiers beyond ASCII, keywords and `_`.
        {"größe _ _x self Self ℮", "größe _ _x self Self ℮"},
        // Empty and nested groups.
        {"() [] {} ({[]})", "() [] {} ({[]})"},
        // Whitespace beyond ASCII, and a lone carriage return as whitespace.
        {"a\u2028b\u0085c\rd", "a b c d"},
    };
    // The source text is added to a failure, as the line number is the same for all cases.
    for (const Case& c : cases) EXPECT_EQ(lexed(c.text), c.trees) << c.text;
}

TEST(Lexer, PunctuationSpacing) {
    const auto tokens = lex("a::b + -c 'a").value();
    std::vector<std::string> spacing;
    for (TokenTreeView tree : tokens) {
        // Writes each punctuation tree as its character and J or A, so `:J` is a colon joined to
        // the next character.
        if (tree.is_punct()) spacing.push_back(std::string(1, tree.as_char()) + (tree.spacing() == Spacing::Joint ? "J" : "A"));
    }
    // The first colon is joint because another follows; the second stands before a name, so it is
    // alone. The last entry comes from the lifetime, whose quote is a punctuation tree joined to
    // the identifier after it.
    EXPECT_EQ(spacing, (std::vector<std::string>{":J", ":A", "+A", "-A", "'J"}));
}

TEST(Lexer, LiteralKindsAndSuffixes) {
    struct Literal {
        const char* text;
        LiteralKind kind;
        const char* suffix;
    };
    // `1f32` counts as an integer since it has neither a dot nor an exponent, whatever its suffix
    // says. In `0xffi32` both `f` are hex digits and the suffix begins at `i`, the first character
    // that is not one.
    const Literal literals[] = {
        {"\"a\"", LiteralKind::Str, ""},          {"r#\"a\"#x", LiteralKind::RawStr, "x"},
        {"b\"a\"", LiteralKind::ByteStr, ""},      {"br\"a\"", LiteralKind::RawByteStr, ""},
        {"c\"a\"", LiteralKind::CStr, ""},         {"cr#\"a\"#", LiteralKind::RawCStr, ""},
        {"'a'", LiteralKind::Char, ""},            {"b'a'u8", LiteralKind::Byte, "u8"},
        {"2usize", LiteralKind::Integer, "usize"}, {"0xffi32", LiteralKind::Integer, "i32"},
        {"1f32", LiteralKind::Integer, "f32"},     {"1.0e5f64", LiteralKind::Float, "f64"},
        {"1e5", LiteralKind::Float, ""},           {"7.", LiteralKind::Float, ""},
    };
    for (const Literal& literal : literals) {
        const auto tokens = lex(literal.text).value();
        // The whole text has to be a single tree; a suffix split off as an identifier would make
        // it two.
        ASSERT_EQ(tokens.size(), 1u) << literal.text;
        const TokenTreeView tree = *tokens.begin();
        ASSERT_TRUE(tree.is_literal()) << literal.text;
        // The text of a literal includes its prefix, quotes and suffix exactly as written.
        EXPECT_EQ(tree.text(), literal.text);
        EXPECT_EQ(tree.literal_kind(), literal.kind) << literal.text;
        EXPECT_EQ(tree.suffix(), literal.suffix) << literal.text;
    }
}

TEST(Lexer, DocCommentsBecomeAttributes) {
    // The comment's text goes into a raw string with just enough `#` to hold it: a text containing
    // `"#` needs two, as one would end the string early. An outer comment gives `#` and an inner
    // one `#!`. The carriage return before the line feed is not part of the text.
    const Case cases[] = {
        {"/// outer\nstruct S;", "# [doc = r\" outer\"] struct S ;"},
        {"//! inner", "#! [doc = r\" inner\"]"},
        {"/** block */", "# [doc = r\" block \"]"},
        {"/*! inner block */", "#! [doc = r\" inner block \"]"},
        {"///", "# [doc = r\"\"]"},
        {"/// a \"quote\" and \"# too\r\n", "# [doc = r##\" a \"quote\" and \"# too\"##]"},
        // Not doc comments: four slashes, `/***`, `/**/`.
        {"//// x\n/*** x */ /**/ y", "y"},
    };
    for (const Case& c : cases) EXPECT_EQ(lexed(c.text), c.trees) << c.text;
}

// A raw string holds at most 255 `#`: a doc text with `"` and 255 `#` after it is an escaped
// string, which prints as text that lexes back.
TEST(Lexer, DocCommentBeyondRawStringHashes) {
    // A quote with 254 `#` after it needs 255 as delimiter, exactly the most a raw string can
    // have.
    const std::string most = "\"" + std::string(254, '#');
    EXPECT_EQ(lexed("///" + most), "# [doc = r" + std::string(255, '#') + "\"" + most + "\"" + std::string(255, '#') + "]");
    // One `#` more would need 256, so the text becomes an ordinary string with its quote and
    // backslash escaped. The backslash at the end is there to check that second escape.
    const std::string beyond = "/** \"" + std::string(255, '#') + "\\ */";
    EXPECT_EQ(lexed(beyond), "# [doc = \" \\\"" + std::string(255, '#') + "\\\\ \"]");
    const TokenStream tokens = lex(beyond).value();
    EXPECT_EQ(lex(print(tokens)).value(), tokens);
}

TEST(Lexer, MalformedTextIsALocatedError) {
    // Lines and columns count from 1, and columns count characters: in `é €` the error is at
    // column 3 although `é` takes two bytes. Something left open is reported where it begins,
    // while a wrong escape or digit is reported at its own place. In `c"a\0"` the body begins at
    // column 3 and the backslash is one further on, which gives column 4.
    const Case cases[] = {
        {"a \"open", "error 1:3: unterminated double quote string"},
        {"r#\"open\"", "error 1:1: unterminated raw string"},
        {"x /* a /* b */", "error 1:3: unterminated block comment"},
        {"x '", "error 1:3: unterminated character literal"},
        {"b'", "error 1:1: unterminated byte constant"},
        {"f(a]", "error 1:4: mismatched closing delimiter: `]`"},
        {"a)", "error 1:2: unexpected closing delimiter: `)`"},
        {"{\n  (x", "error 2:3: unclosed delimiter: `(`"},
        {"a\n  `b", "error 2:3: unknown start of token: `"},
        {"a \\ b", "error 1:3: unknown start of token: \\\\"},
        {"\x7f", "error 1:1: unknown start of token: \\u{7f}"},
        {"é €", "error 1:3: unknown start of token: €"},
        {"\"\\q\"", "error 1:2: unknown character escape: `q`"},
        {"\"\\x80\"", "error 1:2: out of range hex escape: must be a character code at most \\x7f"},
        {"'\\u{D800}'", "error 1:2: invalid unicode character escape: must not be a surrogate"},
        {"\"\\u{110000}\"", "error 1:2: invalid unicode character escape: must be at most 10FFFF"},
        {"b\"é\"", "error 1:3: non-ASCII character in byte string literal"},
        {"b\"\\u{41}\"", "error 1:3: unicode escape in byte string"},
        {"c\"a\\0\"", "error 1:4: null characters in C string literals are not supported"},
        {"\"a\rb\"", "error 1:3: bare CR not allowed in string, use \\r instead"},
        {"r\"a\rb\"", "error 1:4: bare CR not allowed in raw string"},
        {"/// a\rb", "error 1:6: bare CR not allowed in doc-comment"},
        {"'ab'", "error 1:1: character literal may only contain one codepoint"},
        {"''", "error 1:1: empty character literal"},
        {"'\t'", "error 1:2: character constant must be escaped: `\\t`"},
        {"'1a", "error 1:1: lifetimes cannot start with a number"},
        {"r#self r#_", "error 1:1: `self` cannot be a raw identifier"},
        {"r#$", "error 1:3: found invalid character; only `#` is allowed in raw string delimitation"},
        {"0x 1", "error 1:1: no valid digits found for number"},
        {"0b102", "error 1:5: invalid digit for a base 2 literal"},
        {"1e+", "error 1:2: expected at least one digit in exponent"},
        {"a\xff", "error 1:2: invalid UTF-8"},
    };
    for (const Case& c : cases) EXPECT_EQ(lexed(c.text), c.trees) << c.text;
    // One more than the 255 allowed on each side; the text is assembled here because it is too
    // long to write out in the table.
    EXPECT_EQ(lexed("r" + std::string(256, '#') + "\"x\"" + std::string(256, '#')),
              "error 1:1: too many `#` symbols: raw strings may be delimited by up to 255 `#` symbols");
}

TEST(Lexer, DeepNestingNeedsNoStack) {
    // Recursion for each level could exhaust the stack at this depth, be it in lexing, printing,
    // comparing or destroying the trees, and each of these happens below.
    const std::size_t depth = 100000;
    const std::string text = std::string(depth, '(') + std::string(depth, ')');
    const auto tokens = lex(text);
    ASSERT_TRUE(tokens.is_ok());
    // Everything is nested in the outermost pair, so the stream itself holds one group.
    EXPECT_EQ(tokens.value().size(), 1u);
    EXPECT_EQ(lex(print(tokens.value())).value(), tokens.value());
}

// Every .rs file of a few Debian packages of Rust crates: it lexes, prints and lexes again into
// the same trees.
TEST(Lexer, RealSourcesPrintAndLexBackIntoTheSameTrees) {
    // The directory is set by the build as a macro.
    const std::filesystem::path registry = TORV_RUST_SOURCES_DIR;
    const char* crates[] = {"syn-", "regex-syntax-", "serde_json-"};
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // With the error code a missing directory gives an empty loop instead of an exception, and the
    // test then reaches the skip below.
    for (const auto& entry : std::filesystem::directory_iterator(registry, error)) {
        const std::string name = entry.path().filename().string();
        // Searching backwards from position 0 can match only at the start, so this tests whether
        // the directory name begins with one of the prefixes and leaves the version after it open.
        if (std::none_of(std::begin(crates), std::end(crates), [&](const char* c) { return name.rfind(c, 0) == 0; })) {
            continue;
        }
        for (const auto& file : std::filesystem::recursive_directory_iterator(entry.path())) {
            if (file.path().extension() == ".rs") files.push_back(file.path());
        }
    }
    // Has to come before the minimum counts at the end, which would otherwise fail on a machine
    // without the packages. The skip returns from the test.
    if (files.empty()) {
        GTEST_SKIP() << "no Rust crate sources below " << registry
                     << " (librust-syn-dev, librust-regex-syntax-dev, librust-serde-json-dev)";
    }
    std::size_t bytes = 0;
    for (const auto& path : files) {
        // Binary mode hands carriage returns to the lexer unchanged on every platform.
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        bytes += text.str().size();
        const auto tokens = lex(text.str());
        // The message after the assertion is evaluated only when it fails, so error() is not
        // called on a good result.
        ASSERT_TRUE(tokens.is_ok()) << path << ": " << tokens.error().to_string();
        const std::string printed = print(tokens.value());
        const auto again = lex(printed);
        ASSERT_TRUE(again.is_ok()) << path << ": " << again.error().to_string();
        // A plain truth test names just the file on failure, where an equality assertion would try
        // to print both streams.
        ASSERT_TRUE(again.value() == tokens.value()) << path;
    }
    // Guards against a pass that means little because the search found only a few small files.
    EXPECT_GT(files.size(), 100u);
    EXPECT_GT(bytes, 1000000u);
}

}  // namespace
}  // namespace rust_syntax
