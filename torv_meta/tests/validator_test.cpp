/*
 * Tests the grammar validator in two stages: name checks run on the parsed pairs, and tree checks
 * run on the rules read from those pairs. Small helpers take grammar text to either stage and
 * flatten the errors to message and byte span, which tables of cases compare in order. Slow
 * recursive versions of the failure, progress and left-recursion checks serve as a yardstick, and
 * seeded random grammars are run through both. Generated chains, rings and deep bodies then
 * exercise length and depth limits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "expect_panic.hpp"
#include <torv_meta/lib.hpp>
#include <torv_meta/parser.hpp>
#include <torv_meta/parser/consume_rules.hpp>
#include <torv_meta/validator.hpp>

namespace {

namespace parser = torv_meta::parser;
namespace tree = torv_meta::tree;
namespace validator = torv_meta::validator;
using parser::ParserExpr;
using parser::ParserNode;
using parser::ParserRule;
using parser::grammar::Rule;
using validator::Error;
using validator::RuleMap;

// An error as the tests compare it: its message and its byte span.
struct Found {
    std::string message;
    std::size_t start;
    std::size_t end;
    friend bool operator==(const Found&, const Found&) = default;
    // Orders by position first and by message last, so two lists collected in different orders can
    // be sorted and compared as wholes.
    friend bool operator<(const Found& a, const Found& b) {
        return std::tie(a.start, a.end, a.message) < std::tie(b.start, b.end, b.message);
    }
    // Lets the test framework print a readable value when a comparison fails.
    friend std::ostream& operator<<(std::ostream& out, const Found& found) {
        return out << '"' << found.message << "\" at " << found.start << ".." << found.end;
    }
};

Found found(const Error& error) {
    // Throws std::bad_variant_access if the error is located at a single position, so only errors
    // that carry a span can be compared this way.
    const auto& span = std::get<torv::offset_location::Span>(error.location());
    return Found{error.message(), span.start, span.end};
}

std::vector<Found> found(const std::vector<Error>& errors) {
    std::vector<Found> all;
    for (const Error& error : errors) all.push_back(found(error));
    return all;
}

torv::Pairs<Rule> pairs_of(std::string_view text) {
    auto parsed = parser::parse(Rule::grammar_rules, text);
    // A grammar that does not parse is a mistake in the test itself, so it ends the test with an
    // exception instead of counting as a validator error.
    if (parsed.is_err()) throw std::runtime_error(parsed.error().to_string());
    return std::move(parsed).value();
}

std::vector<ParserRule> rules_of(std::string_view text) {
    // This reading step does not run the tree checks, which is why unsound grammars such as `""*`
    // come through and can be handed to validate_ast. Undefined names pass as well.
    auto read = parser::consume_rules_with_spans(pairs_of(text));
    if (read.is_err()) throw std::runtime_error(read.error().front().to_string());
    return std::move(read).value();
}

// An empty list means the names are sound; the list of used built-ins that comes with success is
// dropped here.
std::vector<Found> name_errors(std::string_view text) {
    auto result = validator::validate_pairs(pairs_of(text));
    return result.is_ok() ? std::vector<Found>{} : found(result.error());
}

// Skips the name checks, so a case may define a rule twice or refer to an undefined one and still
// reach the tree checks.
std::vector<Found> tree_errors(std::string_view text) {
    return found(validator::validate_ast(rules_of(text)));
}

struct Case {
    std::string_view grammar;
    // Compared as a vector, so the order of the errors counts as well as their content.
    std::vector<Found> errors;
};

constexpr std::string_view PRATT = "; torv::pratt_parser might be useful in this case";

// For name "a" and chain "a -> a" the text begins "rule a is left-recursive (a -> a)" and ends
// with the hint above.
std::string left_recursive(std::string_view name, std::string_view chain) {
    return "rule " + std::string(name) + " is left-recursive (" + std::string(chain) + ")" +
           std::string(PRATT);
}

// The two repetition messages separate two causes: `""*` repeats something that matches on every
// try, while `(&"x")+` repeats something that can fail but consumes nothing when it matches.
const std::string REPEAT_FAILS = "expression inside repetition cannot fail and will repeat infinitely";
const std::string REPEAT_STAYS =
    "expression inside repetition is non-progressing and will repeat infinitely";
const std::string CHOICE_FAILS = "expression cannot fail; following choices cannot be reached";

TEST(Validator, Sets) {
    EXPECT_EQ(validator::TORV_KEYWORDS().size(), 10u);
    EXPECT_EQ(validator::BUILTINS().size(), 278u);
    // Comparing addresses shows that repeated calls return the same set and do not build a new
    // one.
    EXPECT_EQ(&validator::BUILTINS(), &validator::BUILTINS());
    for (const std::string_view name : {"_", "PUSH"}) {
        EXPECT_TRUE(validator::TORV_KEYWORDS().contains(name));
        EXPECT_FALSE(validator::BUILTINS().contains(name));
    }
    for (const std::string_view name : {"ASCII_DIGIT", "NEWLINE", "ALPHABETIC", "ZANABAZAR_SQUARE"})
        EXPECT_TRUE(validator::BUILTINS().contains(name));
}

// Name errors in the order of the checks: reserved names, then duplicates, then undefined
// references, each group in text order.
TEST(Validator, NameErrors) {
    // The first definition of a name is not reported as a duplicate, but each later one is: with
    // three rules named a, the errors are at 12 and 24. One name can fail two checks, as the
    // second ANY does. The name in a doc line is no reference, the argument of PUSH is one, and
    // built-ins such as NEWLINE may be redefined.
    const std::vector<Case> cases = {
        {R"(_ = { "a" })", {{"_ is a torv keyword", 0, 1}}},
        {R"(ANY = { "a" })", {{"ANY is a torv keyword", 0, 3}}},
        {R"(EOI = { "a" })", {{"EOI is a torv keyword", 0, 3}}},
        {R"(a = { "a" } a = { "b" } a = { "c" })",
         {{"rule a already defined", 12, 13}, {"rule a already defined", 24, 25}}},
        {R"(ANY = { "a" } ANY = { "b" })",
         {{"ANY is a torv keyword", 0, 3},
          {"ANY is a torv keyword", 14, 17},
          {"rule ANY already defined", 14, 17}}},
        {"a = { x ~ x }", {{"rule x is undefined", 6, 7}, {"rule x is undefined", 10, 11}}},
        {"a = { WHITESPACE }", {{"rule WHITESPACE is undefined", 6, 16}}},
        {R"(a = { x } SOI = { "a" })",
         {{"SOI is a torv keyword", 10, 13}, {"rule x is undefined", 6, 7}}},
        {"/// b\na = { b }", {{"rule b is undefined", 12, 13}}},
        {"a = { PUSH(x) ~ PEEK[0..1] ~ PEEK }", {{"rule x is undefined", 11, 12}}},
        {R"(NEWLINE = { "x" } ASCII_DIGIT = { NEWLINE })", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grammar);
        EXPECT_EQ(name_errors(c.grammar), c.errors);
    }
}

TEST(Validator, UsedBuiltins) {
    const auto used = [](std::string_view text) {
        auto result = validator::validate_pairs(pairs_of(text));
        // The names are copied into owned strings and sorted, so the result depends neither on the
        // lifetime of the views nor on the order in which they were reported. Nothing removes
        // repeats here, so a name listed twice would fail the comparison. The grammar must be
        // sound, since value() is read without a check.
        std::vector<std::string> names(result.value().begin(), result.value().end());
        std::sort(names.begin(), names.end());
        return names;
    };
    // ANY is used in both rules but expected once; b is a rule of the grammar and does not count.
    EXPECT_EQ(used("a = { ASCII_DIGIT ~ ANY ~ ALPHABETIC ~ EOI ~ b }\nb = { ANY }"),
              (std::vector<std::string>{"ALPHABETIC", "ANY", "ASCII_DIGIT", "EOI"}));
    // A built-in that the grammar defines itself is no longer reported as used, which leaves only
    // PEEK.
    EXPECT_EQ(used("NEWLINE = { \"\\n\" }\na = { NEWLINE ~ PEEK }"),
              (std::vector<std::string>{"PEEK"}));
    EXPECT_EQ(used("/// doc\na = { \"x\" ~ 'a'..'z' }"), (std::vector<std::string>{}));
}

TEST(Validator, TreeErrors) {
    // Spans cover the whole repetition, or only the alternative that hides the later ones. A
    // problem in a referenced rule is reported at the use: `b*` is at fault although b holds the
    // optional. In `"x"**` only the outer star is an error, because the inner one repeats a
    // literal that can fail. Bounded counts such as `""{2,3}` are accepted because they end.
    // WHITESPACE and COMMENT are checked as if repeated, so their whole body is reported even
    // without a star.
    const std::vector<Case> cases = {
        {R"(a = { ""* })", {{REPEAT_FAILS, 6, 9}}},
        {R"(a = { (&"x")+ })", {{REPEAT_STAYS, 6, 13}}},
        {R"(a = { &"x"+ })", {}},
        {R"(a = { ""{2,} })", {{REPEAT_FAILS, 6, 12}}},
        {R"(a = { ""{2} ~ ""{,3} ~ ""{2,3} })", {}},
        {R"(a = { (!"x"){0,} })", {{REPEAT_STAYS, 6, 16}}},
        {"a = { b* }\nb = { \"x\"? }", {{REPEAT_FAILS, 6, 8}}},
        {"a = { SOI* }", {{REPEAT_STAYS, 6, 10}}},
        {"a = { a* }", {{left_recursive("a", "a -> a"), 6, 7}, {REPEAT_FAILS, 6, 8}}},
        {R"(a = { "x"** })", {{REPEAT_FAILS, 6, 11}}},
        {R"(a = { "a"? | "b" })", {{CHOICE_FAILS, 6, 10}}},
        {R"(a = { "b" | "a"? })", {}},
        {R"(a = { "x" | "" | "y" })", {{CHOICE_FAILS, 12, 14}}},
        {R"(WHITESPACE = { " "* })", {{"WHITESPACE cannot fail and will repeat infinitely", 15, 19}}},
        {R"(COMMENT = { &"#" })", {{"COMMENT is non-progressing and will repeat infinitely", 12, 16}}},
        {"COMMENT = { SOI }", {{"COMMENT is non-progressing and will repeat infinitely", 12, 15}}},
        {R"(WHITESPACE = { ""* })",
         {{REPEAT_FAILS, 15, 18}, {"WHITESPACE cannot fail and will repeat infinitely", 15, 18}}},
        {R"(a = { a ~ "x" })", {{left_recursive("a", "a -> a"), 6, 7}}},
        // A parenthesized reference is named without its parentheses, located with them.
        {R"(a = { (a) ~ "x" })", {{left_recursive("a", "a -> a"), 6, 9}}},
        {R"(a = { "x"? ~ a })", {{left_recursive("a", "a -> a"), 13, 14}}},
        {R"(a = { !"x" ~ a })", {{left_recursive("a", "a -> a"), 13, 14}}},
        {R"(a = { "x" ~ a })", {}},
        // The left side of a sequence runs first even where it may match nothing, and a counted
        // repetition runs its body first.
        {R"(a = { a? ~ "x" })", {{left_recursive("a", "a -> a"), 6, 7}}},
        {"a = { a{2} }", {{left_recursive("a", "a -> a"), 6, 7}}},
        {R"(a = { ("x" | a){1,3} })", {{left_recursive("a", "a -> a"), 13, 14}}},
        {R"(a = { "x"? ~ b }
b = { a? ~ "y" })", {{left_recursive("b", "b -> a -> b"), 13, 14}, {left_recursive("a", "a -> b -> a"), 23, 24}}},
        // The stack rules that may match nothing and leave the stack to the next round.
        {"a = { PEEK_ALL* }", {{REPEAT_STAYS, 6, 15}}},
        {"a = { POP_ALL* }", {{REPEAT_STAYS, 6, 14}}},
        {"a = { PEEK* }", {{REPEAT_STAYS, 6, 11}}},
        {"a = { PEEK[..]+ }", {{REPEAT_STAYS, 6, 15}}},
        {R"(a = { POP* ~ DROP* ~ (PEEK ~ "x")* })", {}},
        {"a = { PEEK ~ a }", {{left_recursive("a", "a -> a"), 13, 14}}},
        {"a = { b ~ \"x\" }\nb = { a | \"y\" }",
         {{left_recursive("b", "b -> a -> b"), 6, 7}, {left_recursive("a", "a -> b -> a"), 22, 23}}},
        {"p = { q }\nq = { r }\nr = { q }",
         {{left_recursive("r", "r -> q -> r"), 16, 17}, {left_recursive("q", "q -> r -> q"), 26, 27}}},
        // Sorted into text order: the choice error before the repetition error.
        {R"(a = { "a"? | "b" ~ ""* })", {{CHOICE_FAILS, 6, 10}, {REPEAT_FAILS, 19, 22}}},
        // A duplicate rule: references go to the later body, but both bodies are walked.
        {"b = { \"x\" }\nb = { \"\" }\na = { b* ~ (b | \"y\") }",
         {{REPEAT_FAILS, 29, 31}, {CHOICE_FAILS, 35, 36}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grammar);
        EXPECT_EQ(tree_errors(c.grammar), c.errors);
    }
}

TEST(Validator, CollectedErrorReport) {
    const std::string_view text = "a = { x ~ y }";
    const std::string expected =
        "grammar error\n\n"
        " --> 1:7\n"
        "  |\n"
        "1 | a = { x ~ y }\n"
        "  |       ^\n"
        "  |\n"
        "  = rule x is undefined\n\n"
        " --> 1:11\n"
        "  |\n"
        "1 | a = { x ~ y }\n"
        "  |           ^\n"
        "  |\n"
        "  = rule y is undefined";
    // All errors go into one panic text: a heading, then each error with its own source excerpt,
    // parted by blank lines.
    EXPECT_PANIC(torv_meta::unwrap_or_report(validator::validate_pairs(pairs_of(text))), expected);

    // On success the helper hands the value through, here the built-ins used.
    auto sound = validator::validate_pairs(pairs_of("a = { ANY }"));
    EXPECT_EQ(torv_meta::unwrap_or_report(std::move(sound)),
              (std::vector<std::string_view>{"ANY"}));
}

TEST(Validator, ConsumeRules) {
    // A count of zero is already refused while the rules are read, and consume_rules must pass on
    // exactly the errors of that step.
    const std::string_view refused = R"(a = { "x"{0} })";
    const auto read = parser::consume_rules_with_spans(pairs_of(refused));
    const auto consumed = parser::consume_rules(pairs_of(refused));
    ASSERT_TRUE(read.is_err());
    ASSERT_TRUE(consumed.is_err());
    EXPECT_EQ(found(consumed.error()), found(read.error()));

    // This text reads without trouble, so the errors show that consume_rules also runs the tree
    // checks that consume_rules_with_spans leaves out.
    const auto unsound = parser::consume_rules(pairs_of(R"(a = { "a"? | "b" ~ ""* })"));
    ASSERT_TRUE(unsound.is_err());
    EXPECT_EQ(found(unsound.error()),
              (std::vector<Found>{{CHOICE_FAILS, 6, 10}, {REPEAT_FAILS, 19, 22}}));

    // A grammar without rules is valid and gives an empty list, not an error.
    for (const std::string_view empty : {"", "/// only a doc line\n"}) {
        const auto none = parser::consume_rules(pairs_of(empty));
        ASSERT_TRUE(none.is_ok());
        EXPECT_TRUE(none.value().empty());
    }

    // The bounds {5,2} are kept as written although the minimum exceeds the maximum.
    const auto rules = parser::consume_rules(pairs_of("a = _{ PUSH(\"x\") }\nb = { a{5,2} }"));
    ASSERT_TRUE(rules.is_ok());
    ASSERT_EQ(rules.value().size(), 2u);
    EXPECT_EQ(rules.value()[0].name, "a");
    EXPECT_EQ(rules.value()[0].rule_type, torv_meta::ast::RuleType::Silent);
    EXPECT_EQ(rules.value()[0].expr.to_string(), "Push(Literal(\"x\"))");
    EXPECT_EQ(rules.value()[1].expr.to_string(), "RepeatMinMax(Identifier(\"a\"), 5, 2)");
}

// The checks as written recursively, expanding every reference again on every path: the
// reference the fast checks are measured against.
bool direct_test(bool progressing, const ParserExpr& expr, const RuleMap& rules,
                 std::vector<std::string>& trace) {
    const auto inner = [&](const ParserNode& node) {
        return direct_test(progressing, node.expr, rules, trace);
    };
    return std::visit(
        [&](const auto& kind) -> bool {
            using K = std::remove_cvref_t<decltype(kind)>;
            if constexpr (std::is_same_v<K, tree::Literal> || std::is_same_v<K, tree::InsensitiveLiteral>) {
                // Only an empty text matches everywhere, and it also consumes nothing, so both
                // questions have the same answer.
                return kind.text.empty();
            } else if constexpr (std::is_same_v<K, tree::Range>) {
                return false;
            } else if constexpr (std::is_same_v<K, tree::PeekSlice>) {
                // A slice of the stack may be empty and so match nothing, yet it can also fail
                // when compared with the input.
                return progressing;
            } else if constexpr (std::is_same_v<K, tree::Identifier>) {
                // These names are decided before any lookup, so they count as non-progressing even
                // if the map holds a rule of that name. For the other question they fall through
                // to the lookup.
                if (progressing && (kind.name == "SOI" || kind.name == "EOI" || kind.name == "PEEK" ||
                                    kind.name == "PEEK_ALL" || kind.name == "POP_ALL"))
                    return true;
                // Stops endless expansion of recursive rules. It also makes the answer depend on
                // the trace: a name already in it counts as false whatever its body says.
                if (std::find(trace.begin(), trace.end(), kind.name) != trace.end()) return false;
                const auto body = rules.find(kind.name);
                // Undefined names and built-ins without a body are taken as able to fail and as
                // making progress.
                if (body == rules.end()) return false;
                trace.push_back(kind.name);
                const bool result = inner(*body->second);
                trace.pop_back();
                return result;
            } else if constexpr (std::is_same_v<K, tree::PositivePredicate<ParserNode>>) {
                // A lookahead never consumes, but it fails whenever its inner expression does.
                return progressing || inner(*kind.inner);
            } else if constexpr (std::is_same_v<K, tree::NegativePredicate<ParserNode>>) {
                return progressing;
            } else if constexpr (std::is_same_v<K, tree::Sequence<ParserNode>>) {
                // A sequence has the property only if both halves do: `"" ~ "x"` can fail and
                // consumes, because of its right half.
                return inner(*kind.lhs) && inner(*kind.rhs);
            } else if constexpr (std::is_same_v<K, tree::Choice<ParserNode>>) {
                // One alternative is enough, in either place: `"b" | "a"?` cannot fail, since the
                // second takes over when the first fails.
                return inner(*kind.lhs) || inner(*kind.rhs);
            } else if constexpr (std::is_same_v<K, tree::Optional<ParserNode>> ||
                                 std::is_same_v<K, tree::Repeat<ParserNode>> ||
                                 std::is_same_v<K, tree::RepeatMax<ParserNode>>) {
                // Zero rounds are allowed here, so these match without looking at the inner
                // expression.
                return true;
            } else if constexpr (std::is_same_v<K, tree::RepeatOnce<ParserNode>> ||
                                 std::is_same_v<K, tree::Push<ParserNode>>) {
                return inner(*kind.inner);
            } else if constexpr (std::is_same_v<K, tree::RepeatMinMax<ParserNode>>) {
                // With `"x"{0,2}` zero rounds suffice and the result is true; with `"x"{1,2}` the
                // literal decides and the result is false.
                return kind.min == 0 || inner(*kind.inner);
            } else {
                // What remains are the exact count and the open-ended minimum, which both keep
                // their number in `count`.
                return kind.count == 0 || inner(*kind.inner);
            }
        },
        expr);
}

// Walks the expressions that can run before any input is consumed and returns the first error met,
// so one walk yields at most one. The trace must not be empty: its front is the rule the walk
// looks for, and its back is the rule whose body is being read.
std::optional<Found> direct_check_expr(const ParserNode& node, const RuleMap& rules,
                                       std::vector<std::string>& trace) {
    return std::visit(
        [&](const auto& kind) -> std::optional<Found> {
            using K = std::remove_cvref_t<decltype(kind)>;
            if constexpr (std::is_same_v<K, tree::Identifier>) {
                // Only a return to the starting rule is an error. With trace b, a and a reference
                // to b, the chain reads "b -> a -> b", and the span is that of the closing
                // reference, inside the body of a.
                if (kind.name == trace.front()) {
                    std::string chain;
                    for (const std::string& name : trace) chain += name + " -> ";
                    chain += kind.name;
                    return Found{left_recursive(kind.name, chain), node.span.start(),
                                 node.span.end()};
                }
                // A loop that misses the start ends quietly and is left to the walks of its own
                // rules. For p = { q }, q = { r }, r = { q }, the walk from p stops at the second
                // q without an error.
                if (std::find(trace.begin(), trace.end(), kind.name) != trace.end())
                    return std::nullopt;
                const auto body = rules.find(kind.name);
                if (body == rules.end()) return std::nullopt;
                trace.push_back(kind.name);
                std::optional<Found> result = direct_check_expr(*body->second, rules, trace);
                trace.pop_back();
                return result;
            } else if constexpr (std::is_same_v<K, tree::Sequence<ParserNode>>) {
                // The left side is tested with a fresh trace holding only the current rule, so the
                // names passed on the way here do not change the answer.
                std::vector<std::string> last{trace.back()};
                // The right side counts as reachable at the start if the left cannot fail or can
                // match without consuming. So `"x"? ~ a` and `!"x" ~ a` are left-recursive, while
                // `"x" ~ a` is not.
                const bool through = direct_test(false, kind.lhs->expr, rules, last) ||
                                     direct_test(true, kind.lhs->expr, rules, last);
                if (through) {
                    // The right side is searched before the left, which decides the error reported
                    // when both lead back to the start.
                    if (auto error = direct_check_expr(*kind.rhs, rules, trace)) return error;
                }
                return direct_check_expr(*kind.lhs, rules, trace);
            } else if constexpr (std::is_same_v<K, tree::Choice<ParserNode>>) {
                if (auto error = direct_check_expr(*kind.lhs, rules, trace)) return error;
                return direct_check_expr(*kind.rhs, rules, trace);
            } else if constexpr (std::is_same_v<K, tree::PositivePredicate<ParserNode>> ||
                                 std::is_same_v<K, tree::NegativePredicate<ParserNode>> ||
                                 std::is_same_v<K, tree::Optional<ParserNode>> ||
                                 std::is_same_v<K, tree::Repeat<ParserNode>> ||
                                 std::is_same_v<K, tree::RepeatOnce<ParserNode>> ||
                                 std::is_same_v<K, tree::RepeatExact<ParserNode>> ||
                                 std::is_same_v<K, tree::RepeatMin<ParserNode>> ||
                                 std::is_same_v<K, tree::RepeatMax<ParserNode>> ||
                                 std::is_same_v<K, tree::RepeatMinMax<ParserNode>> ||
                                 std::is_same_v<K, tree::Push<ParserNode>>) {
                // Every wrapper runs its body first, counted repetitions included, so `a{2}`
                // inside a is left-recursive.
                return direct_check_expr(*kind.inner, rules, trace);
            } else {
                // Literals, ranges and stack slices hold no references, so the walk ends.
                return std::nullopt;
            }
        },
        node.expr);
}

// Callers pass temporary strings as views; those live until the full expression ends, and by then
// their text has been copied. A braced list is also evaluated from left to right, which keeps the
// order of random draws in RandomGrammar fixed.
std::string cat(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (const std::string_view part : parts) text += part;
    return text;
}

std::string rule_name(std::size_t rule) {
    std::string name = "r";
    name += std::to_string(rule);
    return name;
}

// A random grammar of `count` rules r0, r1, ...: every kind of expression, references to the
// rules, to built-ins and to an undefined name, parenthesised so that the shape is as drawn.
class RandomGrammar {
public:
    explicit RandomGrammar(unsigned seed) : rng_(seed) {}

    std::string grammar(std::size_t count) {
        // Must be set before the first body is drawn, because leaf() picks references from r0 up
        // to count - 1, including rules not yet written.
        count_ = count;
        std::string text;
        for (std::size_t rule = 0; rule < count; ++rule) {
            text += rule_name(rule);
            text += " = { ";
            text += expr(3);
            text += " }\n";
        }
        return text;
    }

private:
    // Draws from 0 to n - 1. n must be at least 1, since n - 1 would wrap around for 0.
    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

    std::string leaf() {
        // `u` is a name that no generated grammar defines.
        static const std::vector<std::string> fixed = {"\"\"", "\"x\"", "'a'..'z'", "SOI",
                                                       "EOI", "PEEK[0..1]", "u", "^\"\""};
        // Two draws in three give a rule reference, so recursion and shared rules come up often.
        if (pick(3) > 0) return rule_name(pick(count_));
        return fixed[pick(fixed.size())];
    }

    std::string expr(int depth) {
        // Depth 0 forces a leaf and so ends the recursion; above it, one draw in four stops early.
        if (depth == 0 || pick(4) == 0) return leaf();
        const auto sub = [&] { return cat({"(", expr(depth - 1), ")"}); };
        // The draw runs from 0 to 14, so 14 lands in the default case, and a plain sequence has
        // two chances because of its shared label.
        switch (pick(15)) {
            case 0: return cat({"&", sub()});
            case 1: return cat({"!", sub()});
            case 2:
            case 3: return cat({sub(), " ~ ", sub()});
            case 4: return cat({sub(), " | ", sub()});
            case 5: return cat({sub(), " | ", sub(), " | ", sub()});
            case 6: return cat({sub(), "?"});
            case 7: return cat({sub(), "*"});
            case 8: return cat({sub(), "+"});
            case 9: return cat({sub(), "{2}"});
            // Drawing the lower bound as 0 or 1 reaches both outcomes of the zero-count test in
            // direct_test.
            case 10: return cat({sub(), pick(2) ? "{0,}" : "{1,}"});
            case 11: return cat({sub(), "{,2}"});
            case 12: return cat({sub(), pick(2) ? "{0,2}" : "{1,2}"});
            case 13: return cat({"PUSH(", expr(depth - 1), ")"});
            default: return cat({sub(), " ~ ", sub(), " | ", sub()});
        }
    }

    std::mt19937 rng_;
    std::size_t count_ = 1;
};

// Collects rule bodies and all expressions nested in them. The pointers lead into `rules`, which
// must stay alive and unmoved while they are used.
std::vector<const ParserNode*> all_nodes(const std::vector<ParserRule>& rules) {
    std::vector<const ParserNode*> nodes;
    for (const ParserRule& rule : rules) {
        const auto each = rule.node.filter_map_top_down(
            [](const ParserNode& node) { return std::optional<const ParserNode*>(&node); });
        nodes.insert(nodes.end(), each.begin(), each.end());
    }
    return nodes;
}

TEST(Validator, ReferenceTestsMatchTheRecursiveDefinition) {
    for (unsigned seed = 0; seed < 300; ++seed) {
        RandomGrammar random(seed);
        // Gives one to five rules: seed 7 makes 1 + 7 % 5 = 3.
        const std::string text = random.grammar(1 + seed % 5);
        SCOPED_TRACE(text);
        const std::vector<ParserRule> rules = rules_of(text);
        const RuleMap map = validator::to_hash_map(rules);
        // Since names in the trace are not expanded, each node is tested under several: empty, the
        // undefined name, each rule alone, and the first rule followed by each rule. For the first
        // rule that last form holds the same name twice.
        std::vector<std::vector<std::string>> traces = {{}, {"u"}};
        for (const ParserRule& rule : rules) {
            traces.push_back({rule.name});
            traces.push_back({rules.front().name, rule.name});
        }
        for (const ParserNode* node : all_nodes(rules)) {
            for (std::vector<std::string>& trace : traces) {
                // Both sides get the same trace object in turn, so each must leave it as it was or
                // later comparisons would start from a different state.
                EXPECT_EQ(validator::is_non_failing(node->expr, map, trace),
                          direct_test(false, node->expr, map, trace));
                EXPECT_EQ(validator::is_non_progressing(node->expr, map, trace),
                          direct_test(true, node->expr, map, trace));
            }
        }
    }
}

TEST(Validator, LeftRecursionMatchesTheRecursiveDefinition) {
    for (unsigned seed = 1000; seed < 1400; ++seed) {
        RandomGrammar random(seed);
        // With at most six rules the chains stay short enough to be written out in full, as
        // direct_check_expr writes them; the validator shortens long ones.
        const std::string text = random.grammar(1 + seed % 6);
        SCOPED_TRACE(text);
        const std::vector<ParserRule> rules = rules_of(text);
        const RuleMap map = validator::to_hash_map(rules);

        std::vector<Found> expected;
        // One walk per rule, started with only its own name in the trace, so a rule adds at most
        // one error.
        for (const auto& [name, body] : map) {
            std::vector<std::string> trace{name};
            if (auto error = direct_check_expr(*body, map, trace)) expected.push_back(*error);
        }
        std::vector<Found> actual = found(validator::validate_left_recursion(rules));
        // Iterating the map gives no order to rely on, so both lists are sorted before the
        // comparison.
        std::sort(expected.begin(), expected.end());
        std::sort(actual.begin(), actual.end());
        EXPECT_EQ(actual, expected);

        // Walks that begin inside a body, with a longer trace.
        for (const ParserRule& rule : rules) {
            // Here a reference to the first rule is the error, while one to the rule being read
            // merely ends the walk, unless the two are the same rule.
            std::vector<std::string> trace{rules.front().name, rule.name};
            const std::optional<Error> fast = validator::check_expr(rule.node, map, trace);
            const std::optional<Found> direct = direct_check_expr(rule.node, map, trace);
            EXPECT_EQ(fast ? std::optional<Found>(found(*fast)) : std::nullopt, direct);
        }
    }
}

// `name = { body }` on a line of its own.
std::string definition(std::string_view name, std::string_view body) {
    std::string text(name);
    text += " = { ";
    text += body;
    text += " }\n";
    return text;
}

// Each rule refers to the next; the last one's body is `last_body`.
std::string chain_grammar(std::size_t count, std::string_view last_body) {
    std::string text;
    for (std::size_t rule = 0; rule + 1 < count; ++rule)
        text += definition(rule_name(rule), rule_name(rule + 1));
    text += definition(rule_name(count - 1), last_body);
    return text;
}

// Each rule's first item is the next rule; the last one's is the first.
std::string ring_grammar(std::size_t count) {
    std::string text;
    for (std::size_t rule = 0; rule < count; ++rule) {
        // The remainder closes the ring: with three rules, r2 refers back to r0.
        std::string body = rule_name((rule + 1) % count);
        body += " ~ \"x\"";
        text += definition(rule_name(rule), body);
    }
    return text;
}

TEST(Validator, LongReferenceChains) {
    // Every check follows the chain of 10,000 references down to the empty literal.
    const std::string chain = chain_grammar(10000, "\"\"") +
                              "a = { r0* }\nb = { r0 | \"y\" }\nWHITESPACE = { r0 }\n";
    const std::vector<Found> errors = tree_errors(chain);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].message, REPEAT_FAILS);
    EXPECT_EQ(errors[1].message, CHOICE_FAILS);
    EXPECT_EQ(errors[2].message, "WHITESPACE cannot fail and will repeat infinitely");
    // Length alone is no error: a chain of the same size without a loop, ending in a literal that
    // can fail, is accepted.
    EXPECT_EQ(tree_errors(chain_grammar(10000, "\"x\"")), std::vector<Found>{});

    // A walk that would follow more than MAX_LEFT_RECURSION_DEPTH nested references ends with
    // an error at the reference that goes too deep.
    const std::string ring = ring_grammar(10000);
    const std::vector<ParserRule> rules = rules_of(ring);
    const std::vector<Error> ring_errors = validator::validate_ast(rules);
    // Each rule starts a walk, and each walk ends with its own error.
    ASSERT_EQ(ring_errors.size(), 10000u);
    const auto reference_in = [&](std::size_t rule) {
        return torv::Span(std::get<tree::Sequence<ParserNode>>(rules[rule].node.expr).lhs->span);
    };
    // For rule 0 the walk starts at r9000. The reference in r9000 is the first it follows, the one
    // in r9999 the thousandth, and the one in r0 the 1001st. Every body therefore holds exactly
    // one such error, so in text order the error index equals the rule number.
    for (const std::size_t rule : {0u, 1u, 9999u}) {
        // The walk of the rule 1000 places before reaches the reference in this one too deep.
        const std::size_t start = (rule + 9000) % 10000;
        const torv::Span at = reference_in(rule);
        EXPECT_EQ(found(ring_errors[rule]),
                  (Found{"rule r" + std::to_string(start) +
                             ": left-recursion check exceeds 1000 nested rule references",
                         at.start(), at.end()}));
    }
}

// Bodies as deep as the reader builds them, in every check.
TEST(Validator, DeepExpressions) {
    const std::size_t depth = parser::MAX_EXPRESSION_DEPTH - 2;
    // The loop between a and b runs through a full stack of predicates, and c repeats another such
    // stack around an empty literal.
    std::string predicates = "a = { " + std::string(depth, '&') + "b }\nb = { a }\n";
    predicates += "c = { (" + std::string(depth, '&') + "\"\")* }\n";
    const std::vector<Found> errors = tree_errors(predicates);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].message, left_recursive("b", "b -> a -> b"));
    EXPECT_EQ(errors[1].message, left_recursive("a", "a -> b -> a"));
    // The definition of a takes 6 + depth + 4 characters with its line break, and the reference to
    // a stands 6 further on, in the body of b.
    EXPECT_EQ(errors[1].start, depth + 16);
    // The stack of predicates over `""` neither fails nor consumes; the message about failing is
    // the one reported.
    EXPECT_EQ(errors[2].message, REPEAT_FAILS);

    const std::string stars = "a = { \"x\"" + std::string(depth, '*') + " }";
    // The innermost star repeats a literal and is sound, while each star around it repeats
    // something that cannot fail. That leaves one error fewer than there are stars.
    EXPECT_EQ(tree_errors(stars).size(), depth - 1);
}

TEST(Validator, LongChainsAreShortened) {
    const std::vector<Found> errors = tree_errors(ring_grammar(20));
    ASSERT_EQ(errors.size(), 20u);
    // The first error in the text is in r0, where the reference to r1 closes the walk from r1. Its
    // chain has 21 names, of which the first six and the last six are kept and r7 to r15 dropped.
    EXPECT_EQ(errors[0].message,
              left_recursive("r1", "r1 -> r2 -> r3 -> r4 -> r5 -> r6 -> ... -> r16 -> r17 -> r18 "
                                   "-> r19 -> r0 -> r1"));
    // Eleven rules make a chain of 12 names, which is still printed whole.
    const std::vector<Found> short_ring = tree_errors(ring_grammar(11));
    EXPECT_EQ(short_ring[0].message,
              left_recursive("r1", "r1 -> r2 -> r3 -> r4 -> r5 -> r6 -> r7 -> r8 -> r9 -> r10 "
                                   "-> r0 -> r1"));
}

}  // namespace
