/*
 * Drives ParserState with a small expression grammar written as plain functions: each takes a
 * state, returns whether it matched, and is combined with others through rule, sequence, repeat
 * and lookahead. state() runs such a callable over an input and turns the outcome into Pairs or an
 * Error. The tests check the pairs, the position and rule lists of errors, the call limit, and
 * when a failed parse runs again to record its attempts. Call limit and error detail are
 * process-wide, so a test that changes them holds a Settings object, which resets them when the
 * test ends.
 */
#include <torv/parser.hpp>
#include <torv/parser_state.hpp>
#include <torv/state.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace state_test {

// The rules of a small expression language; the enumeration order is the order of the rule
// lists in errors.
enum class Rule { program, expression, term, number, identifier, operator_, keyword, name, eoi };

std::string_view rule_name(Rule rule) {
    switch (rule) {
        case Rule::program: return "program";
        case Rule::expression: return "expression";
        case Rule::term: return "term";
        case Rule::number: return "number";
        case Rule::identifier: return "identifier";
        // The enumerator needs its underscore because operator is a C++ keyword; pairs and
        // messages show the name without it.
        case Rule::operator_: return "operator";
        case Rule::keyword: return "keyword";
        case Rule::name: return "name";
        case Rule::eoi: return "eoi";
    }
    return "?";
}

using State = torv::ParserState<Rule>;
using torv::Atomicity;

bool digit(State& state) { return state.match_range('0', '9'); }
bool letter(State& state) { return state.match_range('a', 'z'); }
// The first digit is matched on its own because repeat also succeeds on no match at all, and a
// number must not be empty.
bool digits(State& state) { return digit(state) && state.repeat(digit); }
bool letters(State& state) { return letter(state) && state.repeat(letter); }

// number = @{ '0'..'9'+ }
bool number(State& state) {
    return state.rule(Rule::number, [](State& body) { return body.atomic(Atomicity::Atomic, digits); });
}

// identifier = @{ 'a'..'z'+ }
bool identifier(State& state) {
    return state.rule(Rule::identifier, [](State& body) { return body.atomic(Atomicity::Atomic, letters); });
}

// Declared ahead because the grammar is recursive: expression calls term, term calls
// parenthesized, and parenthesized calls expression again.
bool expression(State& state);

bool parenthesized(State& state) {
    return state.sequence([](State& body) {
        return body.match_string("(") && expression(body) && body.match_string(")");
    });
}

// term = { identifier | number | "(" ~ expression ~ ")" }, the identifier tried first.
bool term(State& state) {
    return state.rule(Rule::term, [](State& body) {
        return identifier(body) || number(body) || parenthesized(body);
    });
}

// operator = { "+" | "*" }
bool operator_(State& state) {
    return state.rule(Rule::operator_, [](State& body) {
        return body.match_string("+") || body.match_string("*");
    });
}

bool operation(State& state) {
    // The sequence puts the position back when the term is missing. For "1+" the operator matches
    // up to offset 2, term fails there, and the repetition ends with the state at offset 1 again
    // instead of past a dangling "+".
    return state.sequence([](State& body) { return operator_(body) && term(body); });
}

// expression = { term ~ (operator ~ term)* }
bool expression(State& state) {
    return state.rule(Rule::expression, [](State& body) { return term(body) && body.repeat(operation); });
}

bool eoi(State& state) {
    // Wrapping the check in a rule gives the end a pair of its own, an empty one such as eoi(4,
    // 4). start_of_input is called bare in program and leaves no pair.
    return state.rule(Rule::eoi, [](State& body) { return body.end_of_input(); });
}

// program = { SOI ~ expression ~ EOI }
bool program(State& state) {
    return state.rule(Rule::program, [](State& body) {
        return body.sequence([](State& items) {
            return items.start_of_input() && expression(items) && eoi(items);
        });
    });
}

// keyword = { "let" }
bool keyword(State& state) {
    return state.rule(Rule::keyword, [](State& body) { return body.match_string("let"); });
}

// name = { !keyword ~ identifier }
bool name(State& state) {
    return state.rule(Rule::name, [](State& body) {
        return body.sequence([](State& items) {
            // With false, the lookahead succeeds only if keyword does not match here. Since
            // keyword matches a bare prefix, "letter" would be refused as well as "let", while
            // "lte" passes.
            return items.lookahead(false, keyword) && identifier(items);
        });
    });
}

// A parser of the language in the form every parser offers.
struct ExpressionParser {
    static torv::Result<torv::Pairs<Rule>, torv::Error<Rule>> parse(Rule rule, std::string_view input) {
        return torv::state<Rule>(input, [rule](State& state) {
            switch (rule) {
                case Rule::program: return program(state);
                case Rule::expression: return expression(state);
                case Rule::term: return term(state);
                case Rule::number: return number(state);
                case Rule::identifier: return identifier(state);
                case Rule::operator_: return operator_(state);
                case Rule::keyword: return keyword(state);
                case Rule::name: return name(state);
                case Rule::eoi: return eoi(state);
            }
            // Reached only for a value outside the enumerators; the parse then fails without
            // having tried a rule.
            return false;
        });
    }
};

// Fails the build, not a test, if parse no longer has the form that the Parser concept asks for.
static_assert(torv::Parser<ExpressionParser, Rule>);

}  // namespace state_test

namespace torv {
namespace {

using state_test::ExpressionParser;
using state_test::Rule;
using State = ParserState<Rule>;
using Variant = ErrorVariant<Rule>;

// Gives one string per top-level pair. Inner pairs appear in the brackets of to_string, so a
// single string covers a whole tree.
std::vector<std::string> shown(Pairs<Rule> pairs) {
    std::vector<std::string> texts;
    for (const Pair<Rule>& pair : pairs) texts.push_back(pair.to_string());
    return texts;
}

// Restores the process-wide settings that a test changes.
struct Settings {
    // A destructor runs even when an ASSERT leaves the test early, so a limit or the detail flag
    // cannot leak into the next test. A call limit of 0 means none.
    ~Settings() {
        set_call_limit(0);
        set_error_detail(false);
    }
};

TEST(State, PairsOfASuccessfulParse) {
    struct Case {
        Rule rule;
        std::string_view input;
        std::vector<std::string> pairs;
    };
    // Parentheses are matched as plain strings and give no pairs: in "(x)*2" the first term covers
    // 0 to 3 and directly holds expression(1, 2).
    const std::vector<Case> cases = {
        {Rule::program, "1+ab",
         {"program(0, 4, [expression(0, 4, [term(0, 1, [number(0, 1)]), operator(1, 2), "
          "term(2, 4, [identifier(2, 4)])]), eoi(4, 4)])"}},
        {Rule::program, "(x)*2",
         {"program(0, 5, [expression(0, 5, [term(0, 3, [expression(1, 2, [term(1, 2, "
          "[identifier(1, 2)])])]), operator(3, 4), term(4, 5, [number(4, 5)])]), eoi(5, 5)])"}},
        // Success need not reach the end of the input.
        {Rule::number, "12ab", {"number(0, 2)"}},
        {Rule::name, "lte", {"name(0, 3, [identifier(0, 3)])"}},
    };
    for (const Case& c : cases) {
        auto result = ExpressionParser::parse(c.rule, c.input);
        ASSERT_TRUE(result.is_ok()) << c.input;
        EXPECT_EQ(shown(std::move(result).value()), c.pairs) << c.input;
    }
}

TEST(State, PairsShareTheInputAndOneLineIndex) {
    const std::string input = "a\n";
    Pairs<Rule> pairs =
        state<Rule>(input, [](State& s) { return identifier(s) && s.match_string("\n"); }).value();
    // A newline at the very end starts no further line, so offset 0 is the only start.
    EXPECT_EQ(pairs.line_index()->line_starts(), (std::vector<std::size_t>{0}));
    // Equal data pointers show that the span refers to the caller's buffer and not to a copy,
    // which is why input is a named string that outlives the pairs.
    EXPECT_EQ(pairs.peek()->as_span().input().data(), input.data());
}

TEST(State, TopLevelPairsAreCountedAsTheyAreYielded) {
    Pairs<Rule> pairs =
        state<Rule>("1+2", [](State& s) { return number(s) && s.match_string("+") && number(s); }).value();
    EXPECT_EQ(pairs.size_hint(), (std::pair<std::size_t, std::optional<std::size_t>>{2, 2}));
    ASSERT_TRUE(pairs.next());
    EXPECT_EQ(pairs.len(), 1u);
    // The first parse was asked for its size before next(), this one only afterwards; the count
    // must be right in both orders.
    Pairs<Rule> unasked =
        state<Rule>("1+2", [](State& s) { return number(s) && s.match_string("+") && number(s); }).value();
    ASSERT_TRUE(unasked.next());
    EXPECT_EQ(unasked.len(), 1u);
}

TEST(State, ParseWithoutTokensYieldsNoPairs) {
    // match_string alone makes no pair, so a successful parse can still yield nothing.
    auto result = state<Rule>("abc", [](State& s) { return s.match_string("ab"); });
    ASSERT_TRUE(result.is_ok());
    Pairs<Rule> pairs = std::move(result).value();
    EXPECT_EQ(pairs.len(), 0u);
    EXPECT_FALSE(pairs.next());
}

TEST(State, ErrorAtTheFarthestRuleAttempt) {
    struct Case {
        std::string_view input;
        Variant variant;
        std::size_t pos;
    };
    const std::vector<Case> cases = {
        // The parse backtracks to offset 8, where the end is expected, but term was tried at 9.
        {"12+34+56+", Variant::parsing({Rule::term}, {}), 9},
        {"", Variant::parsing({Rule::term}, {}), 0},
        // After "1+2" an operator or the end is due.
        {"1+2 ", Variant::parsing({Rule::operator_, Rule::eoi}, {}), 3},
        {"(", Variant::parsing({Rule::term}, {}), 1},
    };
    for (const Case& c : cases) {
        auto result = ExpressionParser::parse(Rule::program, c.input);
        ASSERT_TRUE(result.is_err()) << c.input;
        const Error<Rule>& error = result.error();
        // For the empty input, program, expression, term, identifier and number all fail at offset
        // 0, yet the list names term alone: neither the rules around it nor the alternatives
        // inside it.
        EXPECT_EQ(error.variant(), c.variant) << c.input;
        EXPECT_EQ(error.location(), OffsetLocation(offset_location::Pos{c.pos})) << c.input;
        // Error detail is off unless a test turns it on, and then the error carries no attempt
        // record.
        EXPECT_FALSE(error.parse_attempts()) << c.input;
    }
}

TEST(State, RuleListsAreSortedAndDeduplicated) {
    // identifier is tried twice and number once at offset 0, identifier first.
    auto result = state<Rule>("-", [](State& s) {
        return identifier(s) || number(s) || identifier(s);
    });
    ASSERT_TRUE(result.is_err());
    EXPECT_EQ(result.error().variant(), Variant::parsing({Rule::number, Rule::identifier}, {}));

    auto unexpected = ExpressionParser::parse(Rule::name, "let");
    ASSERT_TRUE(unexpected.is_err());
    // The second list holds unexpected rules: keyword matched at the spot where the negative
    // lookahead forbids it. identifier was not reached, so the expected list stays empty.
    EXPECT_EQ(unexpected.error().variant(), Variant::parsing({}, {Rule::keyword}));
    EXPECT_EQ(unexpected.error().message(), "unexpected keyword");
}

TEST(State, FailureWithoutRuleAttemptsIsAnUnknownErrorAtTheStart) {
    auto result = state<Rule>("xyz", [](State& s) {
        return s.sequence([](State& items) { return items.match_string("xy") && items.match_string("q"); });
    });
    ASSERT_TRUE(result.is_err());
    EXPECT_EQ(result.error().variant(), Variant::parsing({}, {}));
    // The text matched as far as offset 2 before "q" failed, but only rule attempts move the error
    // position, and there were none.
    EXPECT_EQ(result.error().location(), OffsetLocation(offset_location::Pos{0}));
    EXPECT_EQ(result.error().message(), "unknown parsing error");
}

TEST(State, ReachedCallLimitIsACustomError) {
    const Settings settings;
    // Five calls are too few for this input. The same text parses once the limit is lifted below,
    // so the error comes from the limit and not from the grammar.
    set_call_limit(5);
    auto result = ExpressionParser::parse(Rule::program, "1+2+3+4");
    ASSERT_TRUE(result.is_err());
    EXPECT_EQ(result.error().variant(), Variant::custom("call limit reached"));
    set_call_limit(0);
    EXPECT_TRUE(ExpressionParser::parse(Rule::program, "1+2+3+4").is_ok());
}

// A repetition takes a refused call for its end, so a parse cut short by the limit could match
// less than its input holds; it fails instead, whatever it matched.
TEST(State, AParseCutShortByTheCallLimitFails) {
    const Settings settings;
    const auto parse = [] {
        return state<Rule>("12345678", [](State& s) {
            return s.rule(Rule::number, [](State& body) {
                return body.repeat([](State& item) { return item.sequence(state_test::digit); });
            });
        });
    };
    // Eight digits take more than 4 counted calls and fewer than 100. Under the low limit the
    // repetition stops early and still reports a match, which without the extra check would pass
    // as a number shorter than (0, 8).
    set_call_limit(4);
    auto result = parse();
    ASSERT_TRUE(result.is_err());
    EXPECT_EQ(result.error().variant(), Variant::custom("call limit reached"));
    set_call_limit(100);
    auto full = parse();
    ASSERT_TRUE(full.is_ok());
    EXPECT_EQ(shown(std::move(full).value()), (std::vector<std::string>{"number(0, 8)"}));
}

TEST(State, DetailedTrackingCopiesTheParseAttempts) {
    const Settings settings;
    set_error_detail(true);
    auto result = ExpressionParser::parse(Rule::program, "1+");
    ASSERT_TRUE(result.is_err());
    ASSERT_TRUE(result.error().parse_attempts());
    EXPECT_TRUE(result.error().parse_attempts()->enabled);
    // The "+" ends at offset 2, where term was tried last and farthest.
    EXPECT_EQ(result.error().parse_attempts()->max_pos, 2u);
}

// A success reads nothing of the attempt record, so the parse that succeeds runs without it;
// a failure runs the callable once more with the record, under the settings of the first run.
TEST(State, OnlyAFailedParseRunsAgainRecordingItsAttempts) {
    std::vector<bool> recorded;
    const auto parse = [&recorded](std::string_view input) {
        // The parameter is State& and not auto&, so this callable cannot be run on the lean state,
        // which is another type; its first run uses a full state without the record.
        return state<Rule>(input, [&recorded](State& s) {
            // Adds one entry per run, so the length of the list counts the runs and the values
            // tell which of them kept the record.
            recorded.push_back(s.records_attempts());
            return program(s);
        });
    };
    EXPECT_TRUE(parse("1+2").is_ok());
    EXPECT_EQ(recorded, (std::vector<bool>{false}));

    // Without this the entry of the successful parse would still stand in front of the two
    // expected here.
    recorded.clear();
    auto failed = parse("1+");
    ASSERT_TRUE(failed.is_err());
    EXPECT_EQ(failed.error().variant(), Variant::parsing({Rule::term}, {}));
    EXPECT_EQ(failed.error().location(), OffsetLocation(offset_location::Pos{2}));
    EXPECT_EQ(recorded, (std::vector<bool>{false, true}));
}

// A callable that takes any state runs first on a lean one, unless a call limit is set, which
// only a state keeping its books can count; a failure runs again recording its attempts.
TEST(State, ACallableThatTakesAnyStateRunsFirstOnALeanOne) {
    const Settings settings;
    struct Case {
        std::size_t call_limit;
        std::string_view input;
        std::vector<std::string> runs;
    };
    // An input of "7" succeeds in one run and "x" fails and needs a second. The limit of 100 is
    // far above what either uses; it is there only to change the kind of state the first run gets.
    const std::vector<Case> cases = {
        {0, "7", {"lean"}},
        {0, "x", {"lean", "recorded"}},
        {100, "7", {"unrecorded"}},
        {100, "x", {"unrecorded", "recorded"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.input) + ", call limit " + std::to_string(c.call_limit));
        set_call_limit(c.call_limit);
        std::vector<std::string> runs;
        auto result = state<Rule>(c.input, [&runs](auto& s) {
            // s is deduced as a reference, so remove_cvref_t is needed for the comparison to hold.
            // With if constexpr, the records_attempts() call is not instantiated for the lean
            // state.
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(s)>, LeanParserState<Rule>>)
                runs.emplace_back("lean");
            else
                runs.emplace_back(s.records_attempts() ? "recorded" : "unrecorded");
            return s.rule(Rule::number, [](auto& body) { return body.match_range('0', '9'); });
        });
        EXPECT_EQ(runs, c.runs);
        if (c.input == "7") {
            ASSERT_TRUE(result.is_ok());
            EXPECT_EQ(shown(std::move(result).value()), (std::vector<std::string>{"number(0, 1)"}));
        } else {
            ASSERT_TRUE(result.is_err());
            EXPECT_EQ(result.error().variant(), Variant::parsing({Rule::number}, {}));
        }
    }
}

// Each run begins with a context of its own, which the callable may fill as it likes.
TEST(State, EachRunHasAFreshContext) {
    struct Runs {
        int seen = 0;
    };
    std::vector<int> seen;
    auto result = state<Rule, Runs>("x", [&seen](auto& s) {
        // The post-increment stores the old value and leaves 1 behind, so a context shared between
        // the runs would give {0, 1} instead of {0, 0}.
        seen.push_back(s.context().seen++);
        return s.rule(Rule::number, [](auto& body) { return body.match_range('0', '9'); });
    });
    EXPECT_TRUE(result.is_err());
    EXPECT_EQ(seen, (std::vector<int>{0, 0}));
}

TEST(State, ACallableThatMatchesWhenRunAgainGivesItsPairs) {
    bool first = true;
    // exchange returns true on the first run, which therefore fails before number is tried, and
    // false on the second, which goes on to match. A callable may thus answer differently when run
    // again, and the second answer is the one returned.
    auto result = state<Rule>("7", [&first](State& s) { return !std::exchange(first, false) && number(s); });
    ASSERT_TRUE(result.is_ok());
    EXPECT_EQ(shown(std::move(result).value()), (std::vector<std::string>{"number(0, 1)"}));
}

TEST(State, AStateWithoutTheRecordRecordsNoAttempt) {
    const Settings settings;
    set_error_detail(true);
    // Built directly instead of through state(), so the test can read the books of a single failed
    // run. Error detail is on for the whole process, yet this state must keep no record.
    State state("x", ParseSettings{}, Attempts::Unrecorded);
    EXPECT_FALSE(number(state));
    EXPECT_TRUE(state.expected_rules().empty());
    EXPECT_FALSE(state.parse_attempts().enabled);
    // The failed rule must leave no entry behind in the queue.
    EXPECT_TRUE(state.queue().empty());
}

}  // namespace
}  // namespace torv
