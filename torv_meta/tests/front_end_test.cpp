// The whole grammar front end, from grammar text to optimized rules.
#include <torv_meta/front_end.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <torv_meta/parser.hpp>

#include "hostile_grammars.hpp"
#include "meta_grammar.hpp"

namespace torv_meta {
namespace {

using parser::grammar::Rule;
using Stage = FrontEndError::Stage;
using hostile_grammars::joined;

// The optimized rules of a grammar by name, in their text form, or the first error's report.
std::map<std::string, std::string> optimized_rules(const std::string& grammar) {
    auto checked = front_end(grammar);
    if (checked.is_err()) return {{"error", checked.error().errors.front().format()}};
    std::map<std::string, std::string> optimized;
    for (const optimizer::OptimizedRule& rule : checked.value().rules)
        optimized[rule.name] = rule.expr.to_string();
    return optimized;
}

TEST(FrontEnd, OptimizesItsOwnGrammar) {
    const auto rules = optimized_rules(meta_grammar_text());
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
    // A flat chain and the deepest nesting of operators that the reader accepts go through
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
    const auto rules = optimized_rules(chain);
    ASSERT_EQ(rules.count("error"), 0u) << rules.at("error");
    EXPECT_EQ(rules.size(), 4u);
}

// The items of the right-nested chain of `Link`s at `expr`.
template <class Link>
std::vector<const optimizer::OptimizedExpr*> chain_items(const optimizer::OptimizedExpr& expr) {
    std::vector<const optimizer::OptimizedExpr*> items;
    const optimizer::OptimizedExpr* rest = &expr;
    for (; const auto* link = rest->get_if<Link>(); rest = link->rhs.get()) items.push_back(link->lhs.get());
    items.push_back(rest);
    return items;
}

// Each error finds its line and column in the line index that the errors of a grammar share,
// and keeps only a window of a long line: errors in bulk cost about their number.
TEST(FrontEnd, ErrorsInBulkAreLocatedAndReportedAtTheCostOfTheirNumber) {
    const std::size_t definitions = 20000;
    auto duplicates = front_end(hostile_grammars::duplicate_definitions(definitions));
    ASSERT_TRUE(duplicates.is_err());
    const auto& errors = duplicates.error().errors;
    ASSERT_EQ(errors.size(), definitions - 1);
    EXPECT_EQ(errors.back().format(), "     --> 20000:1\n      |\n20000 | a = { \"x\" }\n      | ^\n      |\n"
                                      "      = rule a already defined");

    // One line of undefined names: every report shows a window of it, not the whole line.
    const std::size_t names = 5000;
    const std::string line = hostile_grammars::undefined_names_on_one_line(names);
    auto undefined = front_end(line);
    ASSERT_TRUE(undefined.is_err());
    ASSERT_EQ(undefined.error().errors.size(), names);
    const auto& last = undefined.error().errors.back();
    EXPECT_EQ(last.start(), (torv::LineCol{1, line.find("u4999") + 1}));
    EXPECT_EQ(last.line(), "..." + line.substr(line.size() - 100));
    EXPECT_LT(undefined.error().message().size(), names * 250);
}

// Each rule's strings are worked out once, and a skip pattern over more than the bound stays a
// repetition: 2^40 strings are never made.
TEST(FrontEnd, SkipPatternsOverRulesThatDoubleTheirStrings) {
    const auto rules = optimized_rules(hostile_grammars::doubling_skip(40));
    ASSERT_EQ(rules.count("error"), 0u) << rules.at("error");
    EXPECT_EQ(rules.size(), 42u);
    EXPECT_EQ(rules.at("a"), R"(Repeat(Sequence(NegativePredicate(Identifier("r0")), Identifier("ANY"))))");
    EXPECT_EQ(rules.at("r39"), R"(Choice(Identifier("r40"), Identifier("r40")))");
    EXPECT_EQ(rules.at("r40"), R"(Literal("x"))");
    EXPECT_EQ(optimized_rules(hostile_grammars::doubling_skip(8)).at("a").substr(0, 16), "SkipUntil([\"x\", ");
}

// Keyword lists and generated tables: chains of a hundred thousand alternatives or items pass
// every check and pass, and reach code generation as right-nested chains.
TEST(FrontEnd, FlatChainsOfAHundredThousandItemsPassEveryStage) {
    using optimizer::OptimizedExpr;
    const std::size_t items = 100000;
    const auto keyword = [](std::size_t i) { return "\"k" + std::to_string(i) + "\""; };
    std::string grammar = "keywords = { " + joined(items, " | ", keyword) + " }\n";
    grammar += "table = { " + joined(items, " ~ ", [](std::size_t i) { return i % 2 ? "keywords" : "k"; }) + " }\n";
    // Joins and restores that took one step per item above them are caught at a smaller size.
    const std::size_t fewer = 20000;
    grammar += "k = { \"k\" }\nword = @{ " + joined(fewer, " ~ ", [](std::size_t) { return "\"a\""; }) + " }\n";
    grammar += "pushes = { PUSH(\"p\") | " + joined(fewer, " | ", keyword) + " }\n";
    auto checked = front_end(grammar);
    ASSERT_TRUE(checked.is_ok()) << checked.error().errors.front().format().substr(0, 200);
    const std::vector<optimizer::OptimizedRule>& rules = checked.value().rules;
    ASSERT_EQ(rules.size(), 5u);

    const auto keywords = chain_items<OptimizedExpr::Choice>(rules[0].expr);
    ASSERT_EQ(keywords.size(), items);
    EXPECT_EQ(keywords.back()->to_string(), "Literal(\"k" + std::to_string(items - 1) + "\")");
    const auto table = chain_items<OptimizedExpr::Sequence>(rules[1].expr);
    ASSERT_EQ(table.size(), items);
    EXPECT_EQ(table[1]->to_string(), R"(Identifier("keywords"))");
    EXPECT_EQ(rules[3].expr.to_string(), "Literal(\"" + std::string(fewer, 'a') + "\")");
    // Only the alternative that pushes restores the stack.
    const auto pushes = chain_items<OptimizedExpr::Choice>(rules[4].expr);
    ASSERT_EQ(pushes.size(), fewer + 1);
    EXPECT_EQ(pushes.front()->to_string(), R"(RestoreOnErr(Push(Literal("p"))))");
    EXPECT_EQ(std::count_if(pushes.begin(), pushes.end(),
                            [](const OptimizedExpr* item) { return item->is<OptimizedExpr::RestoreOnErr>(); }),
              1);
}

TEST(FrontEnd, HandsOnThePairsTheUsedBuiltinsAndTheRulesInGrammarOrder) {
    const std::string grammar = "//! A grammar.\nb = { ASCII_DIGIT ~ a ~ EOI }\n"
                                "/// The letters.\na = { 'a'..'z' | ASCII_DIGIT }\n";
    auto checked = front_end(grammar);
    ASSERT_TRUE(checked.is_ok()) << checked.error().message();
    const CheckedGrammar& result = checked.value();
    // The top-level pairs, not yet walked, documentation included.
    std::vector<std::string_view> pairs;
    for (const auto& pair : torv::Pairs<Rule>(result.pairs))
        pairs.push_back(parser::grammar::rule_name(pair.as_rule()));
    EXPECT_EQ(pairs, (std::vector<std::string_view>{"grammar_doc", "grammar_rule", "grammar_rule",
                                                    "grammar_rule", "EOI"}));
    // The used built-in names, which point into the grammar text.
    std::vector<std::string_view> used = result.used_builtins;
    std::sort(used.begin(), used.end());
    EXPECT_EQ(used, (std::vector<std::string_view>{"ASCII_DIGIT", "EOI"}));
    for (const std::string_view name : used) {
        EXPECT_TRUE(name.data() >= grammar.data() &&
                    name.data() + name.size() <= grammar.data() + grammar.size());
    }
    ASSERT_EQ(result.rules.size(), 2u);
    EXPECT_EQ(result.rules[0].name, "b");
    EXPECT_EQ(result.rules[1].name, "a");
    EXPECT_EQ(result.rules[1].expr.to_string(),
              R"(Choice(Range("a", "z"), Identifier("ASCII_DIGIT")))");
}

// Each stage stops the road with its own errors; a later stage's faults are not reported with
// an earlier stage's.
TEST(FrontEnd, StopsAtTheFirstStageThatFindsFaults) {
    struct Case {
        std::string grammar;
        Stage stage;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"a = x", Stage::Parse,
         "error parsing \n --> 1:5\n  |\n1 | a = x\n  |     ^---\n  |\n"
         "  = expected `{`, `_`, `@`, `$`, or `!`"},
        {"a = { x ~ \"\"* }\nb = { y }", Stage::Names,
         "grammar error\n\n"
         " --> 1:7\n  |\n1 | a = { x ~ \"\"* }\n  |       ^\n  |\n  = rule x is undefined\n\n"
         " --> 2:7\n  |\n2 | b = { y }\n  |       ^\n  |\n  = rule y is undefined"},
        {"a = { \"x\"{0} ~ b* }\nb = { \"\"? }", Stage::Rules,
         "grammar error\n\n"
         " --> 1:11\n  |\n1 | a = { \"x\"{0} ~ b* }\n  |           ^\n  |\n  = cannot repeat 0 times"},
        {"a = { b* }\nb = { \"\"? | \"y\" }", Stage::Rules,
         "grammar error\n\n"
         " --> 1:7\n  |\n1 | a = { b* }\n  |       ^^\n  |\n"
         "  = expression inside repetition cannot fail and will repeat infinitely\n\n"
         " --> 2:7\n  |\n2 | b = { \"\"? | \"y\" }\n  |       ^-^\n  |\n"
         "  = expression cannot fail; following choices cannot be reached"},
    };
    for (const Case& c : cases) {
        auto checked = front_end(c.grammar);
        ASSERT_TRUE(checked.is_err()) << c.grammar;
        EXPECT_EQ(checked.error().stage, c.stage) << c.grammar;
        EXPECT_EQ(checked.error().message(), c.message) << c.grammar;
    }
}

}  // namespace
}  // namespace torv_meta
