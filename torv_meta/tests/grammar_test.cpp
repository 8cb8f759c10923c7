/*
 * Runs the parser of the grammar language on small texts and compares the result as one string:
 * the outermost pairs with their byte ranges, or the position and message of the error. The first
 * tests are mainly tables of input and expected text that go through one helper, from a start rule
 * of their choice. Later tests run the same rules on several state types and settings, which must
 * agree on match, end position and pairs. The last groups count combinator calls and cross the
 * nesting limit. The call limit and the detailed error record stay set after a parse, so the code
 * that changes them puts them back.
 */
#include <torv_meta/parser/grammar.hpp>

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <torv/parser_state.hpp>

#include "meta_grammar.hpp"
#include "parser/grammar_rules.hpp"

namespace {

using torv_meta::parser::grammar::max_nesting_depth;
using torv_meta::parser::grammar::rules::LeanState;
using torv_meta::parser::grammar::rules::PlainState;
using torv_meta::parser::grammar::rules::State;
using torv_meta::parser::grammar::Rule;
using torv_meta::parser::grammar::rule_name;
using torv_meta::parser::grammar::TorvParser;

// The pairs of a parse in display form, joined by ", "; or "line:col message" of its error.
std::string outcome(std::string_view input, Rule rule = Rule::grammar_rules) {
    // A match without pairs gives an empty text, which cannot be mistaken for a failure, since an
    // error starts with its line number. Lines and columns count from 1: the input `x` parsed from
    // EOI gives `1:1 expected EOI`.
    auto result = TorvParser::parse(rule, input);
    if (result.is_err()) {
        const auto& error = result.error();
        const auto [line, col] = error.start();
        return std::to_string(line) + ":" + std::to_string(col) + " " + error.message();
    }
    std::string text;
    // The loop visits the outermost pairs; to_string prints the nested ones inside square
    // brackets, so one comparison covers the whole tree.
    for (auto pair : result.value()) {
        if (!text.empty()) text += ", ";
        text += pair.to_string();
    }
    return text;
}

// Both fields are views, so the text behind them must outlive the table; the string literals used
// here last for the whole run. A view made from a plain literal stops at the first zero byte, so
// an input that holds one would need an explicit length.
struct Case {
    std::string_view input;
    std::string_view expected;
};

void expect_outcomes(const std::vector<Case>& cases, Rule rule = Rule::grammar_rules) {
    // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the input is
    // printed because the expected text alone does not tell which row failed.
    for (const Case& c : cases) EXPECT_EQ(outcome(c.input, rule), c.expected) << c.input;
}

// A few ordinals serve as anchors: a rule inserted or removed before one of them shifts its number
// and fails the test. A rule added after inner_doc would not be noticed here.
TEST(RuleTest, ValuesAndNamesFollowTheGrammarOrder) {
    EXPECT_EQ(sizeof(Rule), 1u);
    EXPECT_EQ(static_cast<int>(Rule::EOI), 0);
    EXPECT_EQ(static_cast<int>(Rule::grammar_rules), 1);
    EXPECT_EQ(static_cast<int>(Rule::expression), 17);
    EXPECT_EQ(static_cast<int>(Rule::_push), 38);
    EXPECT_EQ(static_cast<int>(Rule::WHITESPACE), 58);
    EXPECT_EQ(static_cast<int>(Rule::inner_doc), 65);
    EXPECT_EQ(rule_name(Rule::EOI), "EOI");
    EXPECT_EQ(rule_name(Rule::grammar_rules), "grammar_rules");
    EXPECT_EQ(rule_name(Rule::_push_literal), "_push_literal");
    EXPECT_EQ(rule_name(Rule::COMMENT), "COMMENT");
    EXPECT_EQ(rule_name(Rule::inner_doc), "inner_doc");
}

TEST(GrammarTest, WhitespaceAndCommentsAlone) {
    expect_outcomes({
        {"", "EOI(0, 0)"},
        {" \t\n\r\n", "EOI(5, 5)"},
        {"// c\n/* a /* b */ d */ ", "EOI(23, 23)"},
        {"// last line without a break", "EOI(28, 28)"},
        {"//", "EOI(2, 2)"},
    });
}

// Ranges are byte offsets with the end excluded. A modifier shows up as a pair of its own between
// the assignment operator and the opening brace, and a definition without one has no placeholder.
// In `a={|b|d}` the leading bar is the first child of the expression, with no empty term before
// it, so code that walks the children cannot assume that a term comes first.
TEST(GrammarTest, RuleDefinitions) {
    expect_outcomes({
        {"a={b}",
         "grammar_rule(0, 5, [identifier(0, 1), assignment_operator(1, 2), opening_brace(2, 3), "
         "expression(3, 4, [term(3, 4, [identifier(3, 4)])]), closing_brace(4, 5)]), EOI(5, 5)"},
        // term and expression take in the space that the skip before their optional tails
        // consumed; identifier does not.
        {"a = { b }",
         "grammar_rule(0, 9, [identifier(0, 1), assignment_operator(2, 3), opening_brace(4, 5), "
         "expression(6, 8, [term(6, 8, [identifier(6, 7)])]), closing_brace(8, 9)]), EOI(9, 9)"},
        {"a = _ { b }",
         "grammar_rule(0, 11, [identifier(0, 1), assignment_operator(2, 3), "
         "silent_modifier(4, 5), opening_brace(6, 7), expression(8, 10, [term(8, 10, "
         "[identifier(8, 9)])]), closing_brace(10, 11)]), EOI(11, 11)"},
        {"a=_{b}",
         "grammar_rule(0, 6, [identifier(0, 1), assignment_operator(1, 2), silent_modifier(2, 3), "
         "opening_brace(3, 4), expression(4, 5, [term(4, 5, [identifier(4, 5)])]), "
         "closing_brace(5, 6)]), EOI(6, 6)"},
        {"a=@{b} c=${b} d=!{b}",
         "grammar_rule(0, 6, [identifier(0, 1), assignment_operator(1, 2), atomic_modifier(2, 3), "
         "opening_brace(3, 4), expression(4, 5, [term(4, 5, [identifier(4, 5)])]), "
         "closing_brace(5, 6)]), "
         "grammar_rule(7, 13, [identifier(7, 8), assignment_operator(8, 9), "
         "compound_atomic_modifier(9, 10), opening_brace(10, 11), expression(11, 12, [term(11, "
         "12, [identifier(11, 12)])]), closing_brace(12, 13)]), "
         "grammar_rule(14, 20, [identifier(14, 15), assignment_operator(15, 16), "
         "non_atomic_modifier(16, 17), opening_brace(17, 18), expression(18, 19, [term(18, 19, "
         "[identifier(18, 19)])]), closing_brace(19, 20)]), EOI(20, 20)"},
        {"a={|b|d}",
         "grammar_rule(0, 8, [identifier(0, 1), assignment_operator(1, 2), opening_brace(2, 3), "
         "expression(3, 7, [choice_operator(3, 4), term(4, 5, [identifier(4, 5)]), "
         "choice_operator(5, 6), term(6, 7, [identifier(6, 7)])]), closing_brace(7, 8)]), "
         "EOI(8, 8)"},
        // The names of built-in rules parse as definitions; the validator refuses them.
        {"EOI={\"a\"}",
         "grammar_rule(0, 9, [identifier(0, 3), assignment_operator(3, 4), opening_brace(4, 5), "
         "expression(5, 8, [term(5, 8, [string(5, 8, [quote(5, 6), inner_str(6, 7), "
         "quote(7, 8)])])]), closing_brace(8, 9)]), EOI(9, 9)"},
        {"_={a}", "grammar_rule(0, 5, [identifier(0, 1), assignment_operator(1, 2), "
                  "opening_brace(2, 3), expression(3, 4, [term(3, 4, [identifier(3, 4)])]), "
                  "closing_brace(4, 5)]), EOI(5, 5)"},
        {"push={a}", "grammar_rule(0, 8, [identifier(0, 4), assignment_operator(4, 5), "
                     "opening_brace(5, 6), expression(6, 7, [term(6, 7, [identifier(6, 7)])]), "
                     "closing_brace(7, 8)]), EOI(8, 8)"},
    });
}

// Prefix and postfix operators, tags and parentheses are children of the term, next to what they
// apply to, while `~` and `|` are children of the expression. The four counted forms differ in
// which of number and comma are present. PEEK without brackets falls back to a plain identifier.
// In `'''..'\''` the middle quote of the first character is its content, and the escaped quote of
// the second spans two bytes, 6 to 8.
TEST(GrammarTest, Terms) {
    const std::vector<Case> cases = {
        {"(a)", "expression(0, 3, [term(0, 3, [opening_paren(0, 1), expression(1, 2, [term(1, 2, "
                "[identifier(1, 2)])]), closing_paren(2, 3)])])"},
        {"&a ~ !b",
         "expression(0, 7, [term(0, 3, [positive_predicate_operator(0, 1), identifier(1, 2)]), "
         "sequence_operator(3, 4), term(5, 7, [negative_predicate_operator(5, 6), "
         "identifier(6, 7)])])"},
        {"a? ~ b* ~ c+",
         "expression(0, 12, [term(0, 2, [identifier(0, 1), optional_operator(1, 2)]), "
         "sequence_operator(3, 4), term(5, 7, [identifier(5, 6), repeat_operator(6, 7)]), "
         "sequence_operator(8, 9), term(10, 12, [identifier(10, 11), "
         "repeat_once_operator(11, 12)])])"},
        {"#t = a", "expression(0, 6, [term(0, 6, [tag_id(0, 2), assignment_operator(3, 4), "
                   "identifier(5, 6)])])"},
        {"x{2}", "expression(0, 4, [term(0, 4, [identifier(0, 1), repeat_exact(1, 4, "
                 "[opening_brace(1, 2), number(2, 3), closing_brace(3, 4)])])])"},
        {"x{2,}", "expression(0, 5, [term(0, 5, [identifier(0, 1), repeat_min(1, 5, "
                  "[opening_brace(1, 2), number(2, 3), comma(3, 4), closing_brace(4, 5)])])])"},
        {"x{,2}", "expression(0, 5, [term(0, 5, [identifier(0, 1), repeat_max(1, 5, "
                  "[opening_brace(1, 2), comma(2, 3), number(3, 4), closing_brace(4, 5)])])])"},
        {"x{2,3}", "expression(0, 6, [term(0, 6, [identifier(0, 1), repeat_min_max(1, 6, "
                   "[opening_brace(1, 2), number(2, 3), comma(3, 4), number(4, 5), "
                   "closing_brace(5, 6)])])])"},
        {"x{ 2 , 3 }", "expression(0, 10, [term(0, 10, [identifier(0, 1), repeat_min_max(1, 10, "
                       "[opening_brace(1, 2), number(3, 4), comma(5, 6), number(7, 8), "
                       "closing_brace(9, 10)])])])"},
        {"PEEK[..]", "expression(0, 8, [term(0, 8, [peek_slice(0, 8, [opening_brack(4, 5), "
                     "range_operator(5, 7), closing_brack(7, 8)])])])"},
        {"PEEK[-1..]", "expression(0, 10, [term(0, 10, [peek_slice(0, 10, [opening_brack(4, 5), "
                       "integer(5, 7), range_operator(7, 9), closing_brack(9, 10)])])])"},
        {"PEEK [ 1 .. 2 ]",
         "expression(0, 15, [term(0, 15, [peek_slice(0, 15, [opening_brack(5, 6), "
         "integer(7, 8), range_operator(9, 11), integer(12, 13), closing_brack(14, 15)])])])"},
        {"PEEK[-007..10]",
         "expression(0, 14, [term(0, 14, [peek_slice(0, 14, [opening_brack(4, 5), "
         "integer(5, 9), range_operator(9, 11), integer(11, 13), closing_brack(13, 14)])])])"},
        {"PEEK", "expression(0, 4, [term(0, 4, [identifier(0, 4)])])"},
        {"PEEK_ALL", "expression(0, 8, [term(0, 8, [identifier(0, 8)])])"},
        {"PUSH(a)", "expression(0, 7, [term(0, 7, [_push(0, 7, [opening_paren(4, 5), "
                    "expression(5, 6, [term(5, 6, [identifier(5, 6)])]), "
                    "closing_paren(6, 7)])])])"},
        {"PUSH ( a )", "expression(0, 10, [term(0, 10, [_push(0, 10, [opening_paren(5, 6), "
                       "expression(7, 9, [term(7, 9, [identifier(7, 8)])]), "
                       "closing_paren(9, 10)])])])"},
        {"PUSH_LITERAL(\"a\")",
         "expression(0, 17, [term(0, 17, [_push_literal(0, 17, [opening_paren(12, 13), "
         "string(13, 16, [quote(13, 14), inner_str(14, 15), quote(15, 16)]), "
         "closing_paren(16, 17)])])])"},
        {"^\"ab\"", "expression(0, 5, [term(0, 5, [insensitive_string(0, 5, [string(1, 5, "
                    "[quote(1, 2), inner_str(2, 4), quote(4, 5)])])])])"},
        {"^ /* c */ \"ab\"",
         "expression(0, 14, [term(0, 14, [insensitive_string(0, 14, [string(10, 14, "
         "[quote(10, 11), inner_str(11, 13), quote(13, 14)])])])])"},
        {"'a'..'z'", "expression(0, 8, [term(0, 8, [range(0, 8, [character(0, 3, "
                     "[single_quote(0, 1), inner_chr(1, 2), single_quote(2, 3)]), "
                     "range_operator(3, 5), character(5, 8, [single_quote(5, 6), inner_chr(6, 7), "
                     "single_quote(7, 8)])])])])"},
        {"'a' .. 'z'", "expression(0, 10, [term(0, 10, [range(0, 10, [character(0, 3, "
                       "[single_quote(0, 1), inner_chr(1, 2), single_quote(2, 3)]), "
                       "range_operator(4, 6), character(7, 10, [single_quote(7, 8), "
                       "inner_chr(8, 9), single_quote(9, 10)])])])])"},
        {"'''..'\\''", "expression(0, 9, [term(0, 9, [range(0, 9, [character(0, 3, "
                       "[single_quote(0, 1), inner_chr(1, 2), single_quote(2, 3)]), "
                       "range_operator(3, 5), character(5, 9, [single_quote(5, 6), "
                       "inner_chr(6, 8), single_quote(8, 9)])])])])"},
    };
    // From `expression`, as between the braces of a rule.
    expect_outcomes(cases, Rule::expression);
}

TEST(GrammarTest, Strings) {
    const std::vector<Case> cases = {
        {"\"\"", "string(0, 2, [quote(0, 1), inner_str(1, 1), quote(1, 2)])"},
        {"\"a\nb\"", "string(0, 5, [quote(0, 1), inner_str(1, 4), quote(4, 5)])"},
        {"\"\\x41\"", "string(0, 6, [quote(0, 1), inner_str(1, 5), quote(5, 6)])"},
        {"\"\\u{41}\"", "string(0, 8, [quote(0, 1), inner_str(1, 7), quote(7, 8)])"},
        {"\"\\u{10FFFF}\"", "string(0, 12, [quote(0, 1), inner_str(1, 11), quote(11, 12)])"},
        {"\"a\\\"b\\\\\\r\\n\\t\\0\\'c\"",
         "string(0, 19, [quote(0, 1), inner_str(1, 18), quote(18, 19)])"},
        {"\"\\x4\"", "1:2 expected quote"},
        {"\"\\u{4}\"", "1:2 expected quote"},
        {"\"\\u{1234567}\"", "1:2 expected quote"},
        {"\"\\u{}\"", "1:2 expected quote"},
        {"\"\\q\"", "1:2 expected quote"},
        {"\"ab\\", "1:4 expected quote"},
        {"\"ab", "1:4 expected quote"},
    };
    expect_outcomes(cases, Rule::string);
}

// One blank or tab after the marker is dropped and further ones are kept: the second line starts
// at 6, its marker ends at 9, and inner_doc begins at 10 with the second space. The line break,
// `\r\n` included, stays outside the pair. A fourth slash is content, so `////x` documents `/x`. A
// `///` line comes out as a grammar_rule whose child is a line_doc, which matters to code that
// counts or walks rules.
TEST(GrammarTest, DocumentationLines) {
    expect_outcomes({
        {"//! a\n//!  two\r\n/// c\r\n////x\n///",
         "grammar_doc(0, 5, [inner_doc(4, 5)]), grammar_doc(6, 14, [inner_doc(10, 14)]), "
         "grammar_rule(16, 21, [line_doc(16, 21, [inner_doc(20, 21)])]), "
         "grammar_rule(23, 28, [line_doc(23, 28, [inner_doc(26, 28)])]), "
         "grammar_rule(29, 32, [line_doc(29, 32, [inner_doc(32, 32)])]), EOI(32, 32)"},
        {"//!\ta={b}\n",
         "grammar_doc(0, 9, [inner_doc(4, 9)]), EOI(10, 10)"},
        {"a={b} /// x",
         "grammar_rule(0, 5, [identifier(0, 1), assignment_operator(1, 2), opening_brace(2, 3), "
         "expression(3, 4, [term(3, 4, [identifier(3, 4)])]), closing_brace(4, 5)]), "
         "grammar_rule(6, 11, [line_doc(6, 11, [inner_doc(10, 11)])]), EOI(11, 11)"},
    });
}

// The column is the furthest place reached, after skipped blanks, and the message lists the rules
// tried there: in `a = { b | }` the term is missed at the brace in column 11. An identifier may
// not begin with PUSH, so neither `PUSHX` nor `PUSHED` is a name. An unclosed comment is not
// skipped, which puts the error at its start. A `//!` line is refused after the first rule, a
// `///` line inside braces, and a carriage return without a line feed is no blank.
TEST(GrammarTest, SyntaxErrors) {
    expect_outcomes({
        {"a = { b | }", "1:11 expected term"},
        {"a = {}", "1:6 expected expression"},
        {"a = { }", "1:7 expected expression"},
        {"a = { b ~ }", "1:11 expected term"},
        {"a = x", "1:5 expected opening_brace, silent_modifier, atomic_modifier, "
                  "compound_atomic_modifier, or non_atomic_modifier"},
        {"a = { b d }", "1:9 expected opening_brace, closing_brace, sequence_operator, "
                        "choice_operator, optional_operator, repeat_operator, or "
                        "repeat_once_operator"},
        {"a = { PEEK[1] }", "1:13 expected range_operator"},
        {"a = { PEEK[-0..] }", "1:12 expected integer or range_operator"},
        {"a = { PUSH }", "1:12 expected opening_paren"},
        {"a = { PUSHX }", "1:11 expected opening_paren"},
        {"PUSHED = { \"a\" }", "1:1 expected EOI, grammar_rule, or grammar_doc"},
        {"a = { PUSH_LITERAL(a) }", "1:20 expected quote"},
        {"a = { 'ab'..'d' }", "1:9 expected single_quote"},
        {"a = { 'a' }", "1:11 expected range_operator"},
        {"a = { x{} }", "1:9 expected number or comma"},
        {"a = { x{,} }", "1:10 expected number"},
        {"a = { x{-1} }", "1:9 expected number or comma"},
        {"a = { # t = a }", "1:7 expected expression"},
        {"a = { /* a /* b */ b }", "1:7 expected expression"},
        {"a = { b } //! x", "1:11 expected EOI or grammar_rule"},
        {"a = { b /// x\n }", "1:9 expected opening_brace, closing_brace, sequence_operator, "
                              "choice_operator, optional_operator, repeat_operator, or "
                              "repeat_once_operator"},
        {"a = { b }\r", "1:10 expected EOI or grammar_rule"},
    });
}

// Both bytes of a break count in the offsets, so `=` stands at 3. The expression runs from 9 to 12
// because it takes in the `\r\n` after `b`.
TEST(GrammarTest, CarriageReturnLineFeedBreaksLikeALineFeed) {
    expect_outcomes({
        {"a\r\n=\r\n{\r\nb\r\n}\r\n",
         "grammar_rule(0, 13, [identifier(0, 1), assignment_operator(3, 4), "
         "opening_brace(6, 7), expression(9, 12, [term(9, 12, [identifier(9, 10)])]), "
         "closing_brace(12, 13)]), EOI(15, 15)"},
    });
}

// Input left over after the start rule is no error; a parse must cover the whole text only where
// the rule itself asks for EOI, as grammar_rules does.
TEST(GrammarTest, AParseFromAnotherRuleMatchesAPrefix) {
    EXPECT_EQ(outcome("ab cd", Rule::identifier), "identifier(0, 2)");
    // WHITESPACE matches but is silent, so the expected text is empty; a failure would have given
    // a position and a message.
    EXPECT_EQ(outcome("  ", Rule::WHITESPACE), "");
    EXPECT_EQ(outcome("x", Rule::EOI), "1:1 expected EOI");
}

TEST(GrammarTest, ParsesItsOwnGrammar) {
    const std::string grammar = meta_grammar_text();
    // An unreadable file gives an empty string, and an empty grammar parses well, so without this
    // check the test would fail later with two puzzling counts of 0.
    ASSERT_FALSE(grammar.empty()) << "cannot read the grammar file";
    auto result = TorvParser::parse(Rule::grammar_rules, grammar);
    // The pairs may be read from a successful result alone, so the test stops here on an error and
    // prints it.
    ASSERT_TRUE(result.is_ok()) << result.error();
    std::size_t rules = 0;
    std::size_t docs = 0;
    for (auto pair : result.value()) {
        // A `///` line is a grammar_rule pair too, so adding one to the grammar file raises this
        // count just as a definition does.
        if (pair.as_rule() == Rule::grammar_rule) ++rules;
        if (pair.as_rule() == Rule::grammar_doc) ++docs;
    }
    // The count equals the ordinal of inner_doc, 65, since EOI takes 0 and is no rule of the file.
    // Adding a rule to the grammar means changing this number and the ordinals in RuleTest.
    EXPECT_EQ(rules, 65u);
    EXPECT_EQ(docs, 1u);
}

// Where, and with which tokens, a parse from `rule_function` on `state` ends: (matched, end,
// (rule, start, end) of each pair in the order of their starts).
template <class S>
auto run(bool (*rule_function)(S&), S&& state) {
    // The state must be a temporary: an lvalue would make the two parameters deduce different
    // types for S, and the call would not compile. It is used up by one run, so positions and
    // tokens cannot leak from one comparison into the next.
    const bool matched = rule_function(state);
    std::vector<std::tuple<Rule, std::size_t, std::size_t>> pairs;
    for (const auto& token : state.queue()) {
        // The queue holds a start and an end token for a pair. Taking the starts alone lists each
        // pair once, parents before their children.
        if (!token.is_start()) continue;
        // A start token knows its position and the index of its end token; the rule is read from
        // the end token.
        const auto& end = state.queue()[token.end_index()];
        pairs.emplace_back(end.rule, token.pos, end.pos);
    }
    // The position is returned for a failed match as well, so a shortcut that leaves the state
    // further along than the full program is noticed. The result type does not depend on S, which
    // lets runs on different states be compared directly.
    return std::tuple(matched, state.position().pos(), pairs);
}

// Shortcuts are taken on a lean state and on one that records nothing; the program in full,
// with every attempt recorded, and a plain parse must end in the same place with the same
// pairs, whether they match or not.
template <bool (*Full)(State&), bool (*Lean)(LeanState&), bool (*Plain)(PlainState&)>
void expect_shortcuts_end_alike(const std::string& text) {
    // This run is the yardstick: the full state with attempts recorded. The three runs below are
    // each compared with it and not with one another, so a failure points at one kind of state.
    const auto full = run(Full, State(text, torv::ParseSettings{}, torv::Attempts::Recorded));
    EXPECT_EQ(run(Lean, LeanState(text)), full) << text;
    EXPECT_EQ(run(Plain, PlainState(text)), full) << text;
    EXPECT_EQ(run(Full, State(text, torv::ParseSettings{}, torv::Attempts::Unrecorded)), full)
        << text;
}

TEST(GrammarTest, ShortcutsEndLikeTheFullProgram) {
    namespace visible = torv_meta::parser::grammar::rules::visible;
    // The texts mix well-formed grammars with ones cut short or malformed, because a shortcut can
    // also go astray where a match fails. Among them are counted repetitions with comments between
    // their parts, long runs of blanks, lone carriage returns, unclosed comments and a name
    // outside ASCII.
    const std::vector<std::string> texts = {
        meta_grammar_text(),
        "//! doc\r\n/// rule\na = @{ \"x\\\"\\u{1F600}\" ~ ^\"i\" ~ ('a'..'z' | '\\''..'\\x7e')+ }\r\n",
        "a = { PUSH(b) ~ PEEK[1..-1] ~ PUSH_LITERAL(\"c\") ~ PEEKx ~ #t = d{2} ~ e{2,} ~ f{,3} ~ "
        "g{1, 4} ~ &h ~ !i? }",
        "a = { $b ~ x{ 2 , } ~ y {,1} ~ PEEK [ ..-2 ] }",
        "a = { b{/* c */3} ~ c{ 3 /**/ , } ~ d{ , //\n 4} ~ e{1,/**/2} ~ f{ 1 ,\r\n 2 } }",
        "a = { b{3, /**/ } }",
        "a = { b{} }",
        "a = { b{,} }",
        "a = { b{1,2,3} }",
        "a = { b{1 2} }",
        "a = { b{1,",
        "/* a /* nested */ comment */ a = { b /*/ c */ ~ c } // line\r// x\ry\n",
        "a = {b} /* /* unclosed */",
        "a = {b} /* unclosed /* and again",
        "a = {b}\r\r\n",
        "a = { \"s\" \t\n\r\n ~ \"t\" }/**/b={c}//",
        "a = { \"\\\"\\\\\\r\\n\\t\\0\\'\\x4a\\u{41}\\u{10FFFF}\" ~ '\\u{1F}' ~ '\\x7e' }",
        "a = { \"\\u{1234567}\" }",
        "a = { \"\\x4\" }",
        "a = { \"\\u{4}\" }",
        "a = { \"\\u{}\" }",
        "a = { \"\\q\" }",
        "a = { \"\\u{12",
        "a = { '\\",
        "a = { b ~ }",
        "a = { PUSH }",
        "\xc3\xa9 = { a }",
        "a = {b}" + std::string(20, ' ') + "\r\n" + std::string(17, '\t') + "c = {\n" +
            std::string(16, '\n') + "d }",
        "a = {b}" + std::string(18, ' ') + "\r" + std::string(3, ' '),
        "/*",
        "// only a comment",
        "",
    };
    for (const std::string& text : texts) {
        // The same name is given three times because each template parameter has its own state
        // type, which picks the matching version of the rule. A text need not fit the rule: a
        // refusal at the first byte is compared like a match.
        expect_shortcuts_end_alike<visible::grammar_rules, visible::grammar_rules, visible::grammar_rules>(text);
        expect_shortcuts_end_alike<visible::expression, visible::expression, visible::expression>(text);
        expect_shortcuts_end_alike<visible::COMMENT, visible::COMMENT, visible::COMMENT>(text);
    }
}

// The combinator calls of a parse of `text` from grammar_rules, which must match.
std::size_t combinator_calls(const std::string& text) {
    // Calls are counted while a limit is in force, so the highest value turns the count on without
    // ever stopping the parse.
    torv::set_call_limit(std::numeric_limits<std::size_t>::max());
    State state(text);
    // A limit of 0 means none. It can be put back before the parse because the state has taken its
    // limit when it was made; states made later are free of it.
    torv::set_call_limit(0);
    EXPECT_TRUE(torv_meta::parser::grammar::rules::visible::grammar_rules(state)) << text;
    return state.call_limit_tracker().depth_and_limit()->first;
}

// A skip where nothing can be skipped counts its calls without running its program; with
// the detailed record on, every skip runs in full. Both must count alike.
TEST(CallLimitTest, SkipsOfNothingCountAsTheirWholeProgram) {
    // The second text has no blank or comment at all, so its skips find nothing. The others mix
    // such places with real blanks, documentation lines and nested comments.
    const std::vector<std::string> texts = {
        meta_grammar_text(),
        "a={b~c|d*}",
        "//! doc\n/// line\na = @{ \"x\" ~ 'a'..'z' } /* c /* n */ */ b = { a{2, 3} | !a ~ PUSH(a) }\r\n",
    };
    for (const std::string& text : texts) {
        const std::size_t calls = combinator_calls(text);
        // The record stays on until it is turned off again. A failed EXPECT inside
        // combinator_calls does not leave the function, so the reset below is reached in that case
        // too.
        torv::set_error_detail(true);
        const std::size_t calls_in_full = combinator_calls(text);
        torv::set_error_detail(false);
        EXPECT_EQ(calls, calls_in_full) << text;
    }
}

TEST(CallLimitTest, AParseFailsFromTheCallBeyondTheLimit) {
    const std::string text = "a={b ~c|d*}/**/b = _{ \"e\" }";
    const std::size_t calls = combinator_calls(text);
    const std::string matched = outcome(text);
    // The loop starts at 1 because 0 would lift the limit. It ends at the exact number of calls,
    // which must still be enough: with 50 calls, limits 1 to 49 fail and 50 gives the full result.
    for (std::size_t limit = 1; limit <= calls; ++limit) {
        torv::set_call_limit(limit);
        const std::string limited = outcome(text);
        // The limit is lifted before the checks, so it cannot reach the next test.
        torv::set_call_limit(0);
        if (limit < calls) {
            // Just the end of the text is compared, as the position in front depends on how far
            // the parse came.
            EXPECT_TRUE(limited.ends_with(" call limit reached")) << limit << ": " << limited;
        } else {
            EXPECT_EQ(limited, matched);
        }
    }
}

std::string repeated(std::string_view text, std::size_t count) {
    std::string out;
    out.reserve(text.size() * count);
    for (std::size_t i = 0; i < count; ++i) out += text;
    return out;
}

std::string nested_parens(std::size_t levels) {
    // For two levels this gives `a = {((b))}`. The opening part `a = {` takes five columns, on
    // which the column sums in the tests below rest.
    return "a = {" + repeated("(", levels) + "b" + repeated(")", levels) + "}";
}

std::string nested_comments(std::size_t levels) {
    return repeated("/*", levels) + repeated("*/", levels);
}

std::string too_deep(std::string_view what, std::size_t col) {
    // The line is fixed at 1, so the helper suits inputs without line breaks.
    return "1:" + std::to_string(col) + " " + std::string(what) + " nested deeper than " +
           std::to_string(max_nesting_depth) + " levels";
}

TEST(NestingTest, ExpressionsNestUpToTheLimit) {
    // The rule body is the first level, each pair of parentheses one more.
    EXPECT_TRUE(TorvParser::parse(Rule::grammar_rules, nested_parens(max_nesting_depth - 1)));
    // The body starts in column 6 as level 1, and each parenthesis moves the next level one column
    // on. Level max_nesting_depth + 1 is the first one refused and so starts at 6 +
    // max_nesting_depth.
    const std::size_t first_too_deep = 6 + max_nesting_depth;  // column of its first term
    EXPECT_EQ(outcome(nested_parens(max_nesting_depth)), too_deep("expressions", first_too_deep));
    // With 100000 levels the error is the same as with one too many: the parse gives up at the
    // limit instead of recursing through the rest and using up the call stack.
    EXPECT_EQ(outcome(nested_parens(100000)), too_deep("expressions", first_too_deep));
    // `PUSH(` opens a level like a parenthesis but takes five columns, hence the factor 5 in the
    // expected column.
    const std::string pushes =
        "a = {" + repeated("PUSH(", 100000) + "b" + repeated(")", 100000) + "}";
    EXPECT_EQ(outcome(pushes), too_deep("expressions", 6 + 5 * max_nesting_depth));
}

TEST(NestingTest, BlockCommentsNestUpToTheLimit) {
    EXPECT_TRUE(TorvParser::parse(Rule::grammar_rules, nested_comments(max_nesting_depth)));
    // No outer level exists here, so max_nesting_depth comments are allowed. Each opening takes
    // two columns, which puts the first refused one at 1 + 2 * max_nesting_depth.
    const std::size_t first_too_deep = 1 + 2 * max_nesting_depth;
    EXPECT_EQ(outcome(nested_comments(max_nesting_depth + 1)),
              too_deep("block comments", first_too_deep));
    EXPECT_EQ(outcome(nested_comments(100000)), too_deep("block comments", first_too_deep));
    // The ten characters before the comments move the start from column 1 to 11.
    EXPECT_EQ(outcome("a = { b } " + nested_comments(100000)),
              too_deep("block comments", 11 + 2 * max_nesting_depth));
    // Inside the braces of a repetition, whichever form is tried first meets the comment.
    EXPECT_EQ(outcome("a = { b{3, " + nested_comments(max_nesting_depth + 1) + " } }"),
              too_deep("block comments", 12 + 2 * max_nesting_depth));
}

// The outcome with every combinator call made, as the literal program makes them: with the
// detailed token record on, no block comment is read from what an earlier attempt found.
std::string outcome_of_every_call(std::string_view input) {
    torv::set_error_detail(true);
    // The text is kept in a local so that the record can be turned off before returning.
    std::string text = outcome(input);
    torv::set_error_detail(false);
    return text;
}

TEST(NestingTest, BlockCommentsThatDoNotCloseTakeNoExponentialTime) {
    // The repeat counts stay at 14 or below because the comparison also makes every call, and that
    // work can double with each unclosed comment: 14 of them mean some 2^14 steps, which is still
    // quick.
    const std::vector<std::string> inputs = {
        "a = { b } " + repeated("/* x ", 14),
        "a = { b /* c */ } " + repeated("/*", 13) + " y */",
        "a = { b } " + repeated("/*", 12) + "*/" + repeated("/* */", 3) + repeated("*/", 11),
        repeated("/*", 10) + " x */ */ a = { b }",
        "a = { " + repeated("/* /", 14) + "b }",
    };
    for (const std::string& input : inputs) EXPECT_EQ(outcome(input), outcome_of_every_call(input)) << input;
    // Without kept outcomes these take 2^60 steps.
    EXPECT_EQ(outcome("a = { b } " + repeated("/* x ", 60)).substr(0, 7), "1:11 ex");
    // Outcomes kept at a shallow level do not hide a level too deep further in: three levels
    // open, one comment reaches the limit and closes, then the next one crosses it.
    const std::size_t inner = max_nesting_depth - 3;
    // The run of 300 has to go past the limit from level 3, which it does while max_nesting_depth
    // is at most 302; a higher limit needs a longer run.
    const std::string deep = "a = { b } " + repeated("/*", 3) + nested_comments(inner) + " " +
                             repeated("/*", 300) + repeated("*/", 300) + repeated("*/", 3);
    // The sum follows the text: 11 is the first comment's column, 6 the three openings, 4 * inner
    // the closed comments, 1 the space, and 2 * inner the openings that still fit.
    EXPECT_EQ(outcome(deep), too_deep("block comments", 11 + 6 + 4 * inner + 1 + 2 * inner));
}

TEST(NestingTest, EscapesInAStringNeedNoNesting) {
    // The length is 7 bytes before the escapes, 2 * 100000 for them and 3 after, which gives the
    // end offset 200010 expected below.
    const std::string input = "a = { \"" + repeated("\\n", 100000) + "\" }";
    EXPECT_EQ(outcome(input, Rule::grammar_rule).substr(0, 66),
              "grammar_rule(0, 200010, [identifier(0, 1), assignment_operator(2, ");
}

TEST(NestingTest, ALimitCrossedInOneParseDoesNotCarryIntoTheNext) {
    // The first parse must fail for the second to prove anything: a depth count or error kept
    // outside the parse would then spoil the small grammar.
    EXPECT_TRUE(TorvParser::parse(Rule::grammar_rules, nested_parens(100000)).is_err());
    EXPECT_EQ(outcome("a={b}"),
              "grammar_rule(0, 5, [identifier(0, 1), assignment_operator(1, 2), opening_brace(2, "
              "3), expression(3, 4, [term(3, 4, [identifier(3, 4)])]), closing_brace(4, 5)]), "
              "EOI(5, 5)");
}

}  // namespace
