/*
 * Checks the texts that stand for grammar rules in parse errors. Single rules are compared with
 * fixed strings, and a loop over all rules counts those whose text differs from the declared name.
 * Broken grammars then go through the parser and report(), and the rendered message is compared
 * down to the caret column.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include <torv_meta/parser.hpp>

namespace {

using torv_meta::parser::rename_meta_rule;
using torv_meta::parser::grammar::Rule;
using torv_meta::parser::grammar::rule_count;
using torv_meta::parser::grammar::rule_name;
using torv_meta::parser::grammar::TorvParser;

TEST(RenameMetaRuleTest, SymbolsKeywordsAndMarkers) {
    EXPECT_EQ(rename_meta_rule(Rule::grammar_rule), "rule");
    EXPECT_EQ(rename_meta_rule(Rule::assignment_operator), "`=`");
    EXPECT_EQ(rename_meta_rule(Rule::closing_brack), "`]`");
    EXPECT_EQ(rename_meta_rule(Rule::non_atomic_modifier), "`!`");
    EXPECT_EQ(rename_meta_rule(Rule::negative_predicate_operator), "`!`");
    EXPECT_EQ(rename_meta_rule(Rule::_push), "PUSH");
    EXPECT_EQ(rename_meta_rule(Rule::_push_literal), "PUSH_LITERAL");
    EXPECT_EQ(rename_meta_rule(Rule::insensitive_string), "`^`");
    EXPECT_EQ(rename_meta_rule(Rule::quote), "`\"`");
    EXPECT_EQ(rename_meta_rule(Rule::single_quote), "`'`");
    EXPECT_EQ(rename_meta_rule(Rule::range_operator), "`..`");
    EXPECT_EQ(rename_meta_rule(Rule::grammar_doc), "//!");
    EXPECT_EQ(rename_meta_rule(Rule::line_doc), "///");
}

TEST(RenameMetaRuleTest, TwentyEightTextsOfTheirOwnAndThirtyEightDeclaredNames) {
    std::size_t own = 0;
    std::size_t declared = 0;
    for (std::size_t i = 0; i < rule_count; ++i) {
        // The cast needs rule values that run without gaps from 0 to rule_count - 1. The two
        // totals add up to 66, so adding a rule changes at least one of them.
        const Rule rule = static_cast<Rule>(i);
        (rename_meta_rule(rule) == rule_name(rule) ? declared : own) += 1;
    }
    EXPECT_EQ(own, 28u);
    EXPECT_EQ(declared, 38u);
    EXPECT_EQ(rename_meta_rule(Rule::EOI), "EOI");
    EXPECT_EQ(rename_meta_rule(Rule::WHITESPACE), "WHITESPACE");
    EXPECT_EQ(rename_meta_rule(Rule::inner_doc), "inner_doc");
}

// The report of a grammar text that does not parse, with the rules by their display texts.
std::string report(std::string_view grammar) {
    auto result = TorvParser::parse(Rule::grammar_rules, grammar);
    if (result.is_ok()) return "parsed";
    return std::move(result).error().renamed_rules(rename_meta_rule).format();
}

TEST(RenameMetaRuleTest, RenderedParseErrors) {
    EXPECT_EQ(report("a = x"),
              " --> 1:5\n  |\n1 | a = x\n  |     ^---\n  |\n"
              "  = expected `{`, `_`, `@`, `$`, or `!`");
    EXPECT_EQ(report("a = { b d }"),
              " --> 1:9\n  |\n1 | a = { b d }\n  |         ^---\n  |\n"
              "  = expected `{`, `}`, `~`, `|`, `?`, `*`, or `+`");
    // The caret is under the backslash in column 8, just after the opening quote: the string has
    // no content that matches, so only its closing quote is expected.
    EXPECT_EQ(report("a = { \"\\q\" }"),
              " --> 1:8\n  |\n1 | a = { \"\\q\" }\n  |        ^---\n  |\n  = expected `\"`");
    // The caret can stand one past the end: the text has 9 columns and the error is in column 10.
    EXPECT_EQ(report("a = { \"ab"), " --> 1:10\n  |\n1 | a = { \"ab\n  |          ^---\n  |\n"
                                    "  = expected `\"`");
    EXPECT_EQ(report("a = { }"),
              " --> 1:7\n  |\n1 | a = { }\n  |       ^---\n  |\n  = expected expression");
    EXPECT_EQ(report("a = { b ~ }"),
              " --> 1:11\n  |\n1 | a = { b ~ }\n  |           ^---\n  |\n  = expected term");
}

TEST(RenameMetaRuleTest, ACustomMessageStaysAsItIs) {
    // Nesting this deep ends the parse with a message instead of a list of expected rules. The
    // message is copied first because the error is moved from below.
    const std::string deep = "a = {" + std::string(2000, '(') + "b" + std::string(2000, ')') + "}";
    auto result = TorvParser::parse(Rule::grammar_rules, deep);
    ASSERT_TRUE(result.is_err());
    const std::string message = result.error().message();
    EXPECT_EQ(std::move(result).error().renamed_rules(rename_meta_rule).message(), message);
}

}  // namespace
