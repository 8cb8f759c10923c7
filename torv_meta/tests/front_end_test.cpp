// The whole grammar front end, from grammar text to optimized rules.
#include <torv_meta/optimizer.hpp>
#include <torv_meta/parser.hpp>
#include <torv_meta/parser/consume_rules.hpp>
#include <torv_meta/validator.hpp>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "meta_grammar.hpp"

namespace torv_meta {
namespace {

using parser::grammar::Rule;

// The optimized rules of a grammar by name, in their text form, or the first error's report.
std::map<std::string, std::string> front_end(const std::string& grammar) {
    auto pairs = parser::parse(Rule::grammar_rules, grammar);
    if (pairs.is_err()) return {{"error", pairs.error().format()}};
    auto names = validator::validate_pairs(pairs.value());
    if (names.is_err()) return {{"error", names.error().front().format()}};
    auto rules = parser::consume_rules(std::move(pairs).value());
    if (rules.is_err()) return {{"error", rules.error().front().format()}};
    std::map<std::string, std::string> optimized;
    for (const optimizer::OptimizedRule& rule : optimizer::optimize(std::move(rules).value()))
        optimized[rule.name] = rule.expr.to_string();
    return optimized;
}

TEST(FrontEnd, OptimizesItsOwnGrammar) {
    const auto rules = front_end(meta_grammar_text());
    ASSERT_EQ(rules.count("error"), 0u) << rules.at("error");
    EXPECT_EQ(rules.size(), 65u);
    // The leading skip of plain text in strings and documentation lines is one search.
    EXPECT_EQ(rules.at("inner_str"),
              R"(Sequence(SkipUntil(["\"", "\\"]), Optional(Sequence(Identifier("escape"), Identifier("inner_str")))))");
    EXPECT_EQ(rules.at("inner_doc"), R"(SkipUntil(["\n", "\r\n"]))");
    // A silent rule that is not atomic keeps its repetition.
    EXPECT_EQ(rules.at("line_comment"),
              R"(Sequence(Literal("//"), Sequence(NegativePredicate(Choice(Literal("/"), Literal("!"))), Repeat(Sequence(NegativePredicate(Identifier("newline")), Identifier("ANY"))))))");
    EXPECT_EQ(rules.at("number"), R"(Sequence(Range("0", "9"), Repeat(Range("0", "9"))))");
    EXPECT_EQ(rules.at("code"),
              R"(Sequence(Literal("x"), Sequence(Identifier("hex_digit"), Identifier("hex_digit"))))");
    EXPECT_EQ(rules.at("unicode"),
              R"(Sequence(Literal("u"), Sequence(Identifier("opening_brace"), Sequence(Sequence(Identifier("hex_digit"), Sequence(Identifier("hex_digit"), Sequence(Optional(Identifier("hex_digit")), Sequence(Optional(Identifier("hex_digit")), Sequence(Optional(Identifier("hex_digit")), Optional(Identifier("hex_digit"))))))), Identifier("closing_brace")))))");
}

TEST(FrontEnd, DeepAndLongExpressionsPassEveryStage) {
    // The deepest body the reader accepts, as a flat chain and as nested operators, goes through
    // every check and pass without exhausting the stack.
    const std::size_t depth = parser::MAX_EXPRESSION_DEPTH - 1;
    // Unrolling makes the deepest item deeper still.
    std::string chain = "a = { \"x\"{1024}";
    for (std::size_t i = 1; i < depth; ++i) chain += " ~ \"x\"";
    chain += " }\nb = { ";
    chain += std::string(depth / 2, '!') + "\"y\"" + std::string(depth / 2 - 1, '?') + " }";
    // And the deepest nesting the grammar parser accepts.
    const std::size_t levels = parser::grammar::max_nesting_depth - 1;
    chain += "\nc = { " + std::string(levels, '(') + "\"z\"" + std::string(levels, ')') + " }";
    std::string pushes = "\nd = { ";
    for (std::size_t i = 0; i < levels; ++i) pushes += "PUSH(";
    chain += pushes + "\"z\"" + std::string(levels, ')') + " }";
    const auto rules = front_end(chain);
    ASSERT_EQ(rules.count("error"), 0u) << rules.at("error");
    EXPECT_EQ(rules.size(), 4u);
}

}  // namespace
}  // namespace torv_meta
