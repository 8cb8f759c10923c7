/*
 * Runs ParserState through a small recursive-descent grammar and through single operations, then
 * checks what is left in it: the token queue, the position, the farthest rule failures, the token
 * attempts and the count of calls. Operations take a callable on the state and return a bool, so
 * control nests as the grammar does, and the results are read from the state afterwards. The
 * grammar functions are templates over the state, which lets the same rules drive a recording
 * state and a lean one. Error detail and the call limit are process-wide, so tests set them before
 * they construct a state, and they are reset afterwards.
 */
#include <torv/parser_state.hpp>
#include <torv/internal/shortcuts.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "expect_panic.hpp"

namespace torv {
namespace {

// A small grammar written the way rule functions are, for any state:
//   list    = { item ~ ("," ~ item)* ~ EOI }
//   item    = { number | string | ident }
//   number  = @{ digit ~ digit* }
//   digit   = { '0'..'9' }
//   string  = ${ "\"" ~ inner ~ "\"" }
//   inner   = { (!"\"" ~ ANY)* }
//   keyword = { "let" }
//   ident   = { !keyword ~ 'a'..'z' ~ ('a'..'z')* }
enum class Rule : std::uint8_t { list, item, number, digit, string, inner, keyword, ident };

// The names are indexed by the value of the enumerator, so a rule added to or moved within Rule
// needs the same change in this array.
std::string rule_name(Rule rule) {
    static const char* const names[] = {"list", "item", "number", "digit", "string", "inner", "keyword", "ident"};
    return names[static_cast<std::size_t>(rule)];
}

template <class State>
bool digit(State& state) {
    return state.rule(Rule::digit, [](auto& s) { return s.match_range(U'0', U'9'); });
}

template <class State>
bool number(State& state) {
    return state.rule(Rule::number, [](auto& state) {
        // The rule is entered before the atomic part begins, so number makes a pair of its own
        // while digit, run inside the atomic part, makes none: "12" gives number(0, 2) with
        // nothing nested.
        return state.atomic(Atomicity::Atomic, [](auto& state) {
            // The first digit is asked for separately because repeat also succeeds when nothing
            // matches.
            return state.sequence([](auto& state) { return digit(state) && state.repeat(digit<State>); });
        });
    });
}

template <class State>
bool inner(State& state) {
    return state.rule(Rule::inner, [](auto& state) {
        return state.repeat([](auto& state) {
            // Each round makes sure that no quote comes next and then takes one character, so the
            // closing quote is left for string to match. A failing round, at a quote or at the end
            // of the input, ends the repeat without failing it.
            return state.sequence([](auto& state) {
                return state.lookahead(false, [](auto& s) { return s.match_string("\""); }) &&
                       state.skip(1);
            });
        });
    });
}

template <class State>
bool string(State& state) {
    return state.rule(Rule::string, [](auto& state) {
        // CompoundAtomic lets inner rules make tokens, which Atomic does not, so the pair of inner
        // shows up inside that of string.
        return state.atomic(Atomicity::CompoundAtomic, [](auto& state) {
            return state.sequence([](auto& state) {
                return state.match_string("\"") && inner(state) && state.match_string("\"");
            });
        });
    });
}

template <class State>
bool keyword(State& state) {
    return state.rule(Rule::keyword, [](auto& s) { return s.match_string("let"); });
}

template <class State>
bool ident(State& state) {
    return state.rule(Rule::ident, [](auto& state) {
        return state.sequence([](auto& state) {
            // The lookahead consumes nothing and refuses whatever begins with "let", so a longer
            // word such as "letter" is no ident either.
            return state.lookahead(false, keyword<State>) && state.match_range(U'a', U'z') &&
                   state.repeat([](auto& s) { return s.match_range(U'a', U'z'); });
        });
    });
}

template <class State>
bool item(State& state) {
    // The alternatives are tried in order and must all start at the same offset. A failing rule
    // does not put the position back by itself; the sequence inside each alternative does. An
    // alternative that consumes input outside a sequence would make the next one start too late.
    return state.rule(Rule::item, [](auto& state) { return number(state) || string(state) || ident(state); });
}

template <class State>
bool list(State& state) {
    return state.rule(Rule::list, [](auto& state) {
        return state.sequence([](auto& state) {
            return item(state) &&
                   state.repeat([](auto& state) {
                       // Comma and item form one sequence, so a comma without an item after it is
                       // given back. The repeat then ends with success, and it is end_of_input
                       // that fails at the comma.
                       return state.sequence([](auto& s) { return s.match_string(",") && item(s); });
                   }) &&
                   state.end_of_input();
        });
    });
}

// The queue as nested pairs, "rule(start, end, [inner pairs])", checking on the way that every
// Start and End point at each other.
template <class R>
std::string pairs_text(const iterators::TokenQueue<R>& queue, std::size_t from, std::size_t to) {
    std::string out;
    // With tokens a-Start, b-Start, b-End, a-End, the first round finds i = 0 and j = 3, recurses
    // over the range from 1 up to 3 for the pair of b, and goes on at 4, which ends the loop.
    for (std::size_t i = from; i < to;) {
        const QueueableToken<R>& start = queue[i];
        if (!start.is_start()) return out + "<End in place of a Start>";
        const std::size_t j = start.end_index();
        // The End has to lie after its Start and before `to`. The bounds are tested first, so
        // queue[j] is read only inside the range, and a j below i cannot send the loop backwards.
        // The marker text makes the caller's comparison fail and shows the pairs read so far.
        if (j <= i || j >= to || queue[j].is_start() || queue[j].start_index() != i)
            return out + "<broken pair>";
        if (!out.empty()) out += ", ";
        out += rule_name(queue[j].rule) + "(" + std::to_string(start.pos) + ", " + std::to_string(queue[j].pos);
        const std::string nested = pairs_text(queue, i + 1, j);
        if (!nested.empty()) out += ", [" + nested + "]";
        out += ")";
        i = j + 1;
    }
    return out;
}

template <class R, Bookkeeping B>
std::string pairs_text(const ParserState<R, B>& state) {
    return pairs_text(state.queue(), 0, state.queue().size());
}

using State = ParserState<Rule>;

// The test chooses the setting; TearDown makes sure that detail is off afterwards, also when an
// ASSERT has left the test body early.
struct DetailSwitch : ::testing::Test {
    void TearDown() override { set_error_detail(false); }
};

TEST_F(DetailSwitch, GrammarSuccess) {
    // Tokens, position and rule records have to be the same under both settings. Only
    // parse_attempts may differ.
    for (bool detail : {false, true}) {
        SCOPED_TRACE(detail ? "detail on" : "detail off");
        set_error_detail(detail);
        // Ten bytes: the number at 0 to 2, the string at 3 to 7 including its quotes, so inner is
        // 4 to 6, and the ident at 8 to 10. Commas are matched outside any rule of their own and
        // leave no pair.
        State state("12,\"ab\",xy");
        ASSERT_TRUE(list(state));
        EXPECT_EQ(pairs_text(state),
                  "list(0, 10, [item(0, 2, [number(0, 2)]), item(3, 7, [string(3, 7, [inner(4, 6)])]), "
                  "item(8, 10, [ident(8, 10)])])");
        EXPECT_EQ(state.position().pos(), 10u);
        // number and string were tried and failed at 8 before ident matched; the keyword that
        // failed inside the negative lookahead is not recorded.
        EXPECT_EQ(state.farthest_pos(), 8u);
        // The range and the comma that fail at 10 are tokens and not rules, so they do not move
        // the farthest offset on from 8.
        EXPECT_EQ(state.expected_rules(), (std::vector<Rule>{Rule::number, Rule::string}));
        EXPECT_TRUE(state.unexpected_rules().empty());
        EXPECT_EQ(state.parse_attempts().enabled, detail);
    }
}

TEST_F(DetailSwitch, GrammarFailure) {
    for (bool detail : {false, true}) {
        SCOPED_TRACE(detail ? "detail on" : "detail off");
        set_error_detail(detail);
        State state("12,let");
        ASSERT_FALSE(list(state));
        EXPECT_TRUE(state.queue().empty());
        // number, string and the unwanted keyword were recorded at 3 inside item; item sums
        // them up.
        EXPECT_EQ(state.farthest_pos(), 3u);
        // list fails as well, but at 0, which is behind 3, so it adds no record and item stands
        // alone.
        EXPECT_EQ(state.expected_rules(), std::vector<Rule>{Rule::item});
        EXPECT_TRUE(state.unexpected_rules().empty());

        const ParseAttempts<Rule>& attempts = state.parse_attempts();
        if (!detail) {
            EXPECT_TRUE(attempts.call_stacks.empty());
            EXPECT_TRUE(attempts.expected_tokens.empty());
            EXPECT_TRUE(attempts.unexpected_tokens.empty());
            EXPECT_EQ(attempts.max_pos, 0u);
            continue;
        }
        // "let" matches from 3 to 6 inside the negative lookahead, yet max_pos stays at 3. Such a
        // token crosses max_pos, so it is listed as unexpected but brings no call stack, which
        // leaves the two stacks checked below.
        EXPECT_EQ(attempts.max_pos, 3u);
        EXPECT_EQ(attempts.expected_tokens,
                  (std::vector<ParsingToken>{parsing_token::Range{U'0', U'9'}, parsing_token::Literal{"\""}}));
        EXPECT_EQ(attempts.unexpected_tokens, std::vector<ParsingToken>{parsing_token::Literal{"let"}});
        // digit is left atomically and folds nothing; number and string each take their token
        // attempt, and the enclosing rules become their parents, list last.
        RulesCallStack<Rule> under_number(ParseAttempt<Rule>::rule(Rule::number));
        RulesCallStack<Rule> under_string(ParseAttempt<Rule>::rule(Rule::string));
        under_number.parent_rule = under_string.parent_rule = Rule::list;
        EXPECT_EQ(attempts.call_stacks, (std::vector<RulesCallStack<Rule>>{under_number, under_string}));
    }
}

TEST(ParserState, GrammarFailuresAtRuleLevel) {
    // The text runs to 6, but the missing quote is a token and not a rule. What counts is that
    // number, string and ident all fail at 3, where item sums them up.
    State unterminated("12,\"ab");
    EXPECT_FALSE(list(unterminated));
    EXPECT_EQ(unterminated.farthest_pos(), 3u);
    EXPECT_EQ(unterminated.expected_rules(), std::vector<Rule>{Rule::item});

    // The keyword matched inside the negative lookahead is the one attempt recorded inside
    // ident, so it stays in place of ident.
    State keyword_only("let");
    EXPECT_FALSE(ident(keyword_only));
    EXPECT_EQ(keyword_only.farthest_pos(), 0u);
    EXPECT_TRUE(keyword_only.expected_rules().empty());
    EXPECT_EQ(keyword_only.unexpected_rules(), std::vector<Rule>{Rule::keyword});
}

// Rules named by letters for the mechanics of single operations.
enum class Probe : std::uint8_t { a, b, c };

// The values are consecutive from 0, so Probe::b becomes 'a' + 1, "b". pairs_text finds this
// overload although it is declared later, because its call depends on the template argument and is
// looked up through the type of the rule.
std::string rule_name(Probe rule) { return std::string(1, static_cast<char>('a' + static_cast<int>(rule))); }

using ProbeState = ParserState<Probe>;

bool pass(ProbeState&) { return true; }
bool fail(ProbeState&) { return false; }
bool one_char(ProbeState& state) { return state.skip(1); }

TEST(ParserState, StartAndEndPointAtEachOther) {
    ProbeState state("abc");
    // Skipping one character first makes positions differ from queue indexes, so the two cannot be
    // mixed up unnoticed: the End at index 1 carries position 3.
    ASSERT_TRUE(state.skip(1));
    ASSERT_TRUE(state.rule(Probe::a, [](auto& s) { return s.skip(2); }));
    const auto& queue = state.queue();
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_TRUE(queue[0].is_start());
    EXPECT_EQ(queue[0].end_index(), 1u);
    EXPECT_EQ(queue[0].pos, 1u);
    EXPECT_FALSE(queue[1].is_start());
    EXPECT_EQ(queue[1].start_index(), 0u);
    EXPECT_EQ(queue[1].rule, Probe::a);
    EXPECT_EQ(queue[1].pos, 3u);
}

// `levels` rules, each inside the one before, around nothing.
bool nested_empty(ProbeState& state, std::size_t levels) {
    return state.rule(Probe::a, [levels](auto& s) { return levels == 1 || nested_empty(s, levels - 1); });
}

// An empty input reserves room for a few tokens only; the queue grows past it and keeps the
// Start and End of every rule paired.
TEST(ParserState, TheQueueGrowsPastItsReservation) {
    constexpr std::size_t levels = 200;
    ProbeState state("");
    ASSERT_TRUE(nested_empty(state, levels));
    const auto& queue = state.queue();
    ASSERT_EQ(queue.size(), 2 * levels);
    for (std::size_t i = 0; i < levels; ++i) {
        EXPECT_TRUE(queue[i].is_start());
        // Rules close in the reverse of the order in which they opened, so Start i belongs to End
        // 2 * levels - 1 - i. With 200 levels, 0 pairs with 399 and 199 with 200.
        EXPECT_EQ(queue[i].end_index(), 2 * levels - 1 - i);
        EXPECT_EQ(queue[2 * levels - 1 - i].start_index(), i);
    }
}

bool a_of_b(ProbeState& state) {
    return state.rule(Probe::a, [](auto& s) { return s.rule(Probe::b, one_char); });
}

TEST(ParserState, WhichRulesMakeTokens) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table capture nothing and work on the
        // state alone.
        bool (*run)(ProbeState&);
        bool matched;
        std::string pairs;
        std::size_t pos;
    };
    // The last column shows which operations put the position back. A failing atomic or rule
    // leaves it where its body stopped, at 1 in these rows, while a lookahead returns to 0 whether
    // it succeeds or fails.
    const std::vector<Case> cases = {
        {"non-atomic", a_of_b, true, "a(0, 1, [b(0, 1)])", 1},
        {"compound-atomic", [](ProbeState& s) { return s.atomic(Atomicity::CompoundAtomic, a_of_b); }, true,
         "a(0, 1, [b(0, 1)])", 1},
        {"atomic", [](ProbeState& s) { return s.atomic(Atomicity::Atomic, a_of_b); }, true, "", 1},
        {"failing atomic",
         [](ProbeState& s) { return s.atomic(Atomicity::Atomic, [](auto& s) { return a_of_b(s) && fail(s); }); },
         false, "", 1},
        {"atomic inside a rule",
         [](ProbeState& s) {
             return s.rule(Probe::a, [](auto& s) {
                 return s.atomic(Atomicity::Atomic, [](auto& s) { return s.rule(Probe::b, one_char); });
             });
         },
         true, "a(0, 1)", 1},
        {"positive lookahead", [](ProbeState& s) { return s.lookahead(true, a_of_b); }, true, "", 0},
        {"negative lookahead of a match", [](ProbeState& s) { return s.lookahead(false, a_of_b); }, false, "", 0},
        {"negative lookahead of a failure",
         [](ProbeState& s) { return s.lookahead(false, [](auto& s) { return s.rule(Probe::a, fail); }); }, true, "",
         0},
        {"failing rule drops inner tokens",
         [](ProbeState& s) {
             // b has matched and made its pair by the time c fails. The failure of a removes that
             // pair together with its own Start, but the character taken by b stays consumed.
             return s.rule(Probe::a, [](auto& s) { return s.rule(Probe::b, one_char) && s.rule(Probe::c, fail); });
         },
         false, "", 1},
        {"failing sequence drops tokens and goes back",
         [](ProbeState& s) {
             // The skip lets the sequence start at 1. b moves on to 2 before "x" fails, so a final
             // position of 1 shows a return to the start of the sequence and not to that of the
             // input.
             return s.skip(1) &&
                    s.sequence([](auto& s) { return s.rule(Probe::b, one_char) && s.match_string("x"); });
         },
         false, "", 1},
        {"optional of a failure", [](ProbeState& s) { return s.optional(fail); }, true, "", 0},
        {"repeat of a failure", [](ProbeState& s) { return s.repeat(fail); }, true, "", 0},
        {"optional keeps what matched",
         [](ProbeState& s) {
             return s.optional([](auto& s) { return s.rule(Probe::a, one_char); }) && s.rule(Probe::b, one_char);
         },
         true, "a(0, 1), b(1, 2)", 2},
        {"repeat", [](ProbeState& s) { return s.repeat([](auto& s) { return s.rule(Probe::a, one_char); }); }, true,
         "a(0, 1), a(1, 2), a(2, 3)", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeState state("abc");
        EXPECT_EQ(c.run(state), c.matched);
        EXPECT_EQ(pairs_text(state), c.pairs);
        EXPECT_EQ(state.position().pos(), c.pos);
        // Both modes have to be back at their defaults after failures too; a leftover Atomic would
        // drop the tokens of the rules that follow.
        EXPECT_EQ(state.atomicity(), Atomicity::NonAtomic);
        EXPECT_EQ(state.lookahead_mode(), Lookahead::None);
    }
}

// The rule is a template argument so that failing<Probe::a> is an ordinary function, usable as a
// callable inside lambdas that capture nothing.
template <Probe rule>
bool failing(ProbeState& state) {
    return state.rule(rule, fail);
}

// Runs `body` at `offset`, then goes back to the start of the input.
template <class F>
void run_at(ProbeState& state, std::size_t offset, F body) {
    // The comma expression yields false whatever the body returned, so the sequence fails on
    // purpose: that puts the position back while the records of failed rules remain. The body does
    // not run if the skip goes past the end.
    static_cast<void>(state.sequence([&](auto& s) { return s.skip(offset) && (static_cast<void>(body(s)), false); }));
}

TEST(ParserState, RuleRecords) {
    struct Case {
        const char* name;
        void (*run)(ProbeState&);
        std::size_t farthest;
        std::vector<Probe> expected;
        std::vector<Probe> unexpected;
    };
    // A failure at a later offset replaces the record, one at the same offset joins it, and one at
    // an earlier offset is ignored: 3 then 5 leaves only b, 3 then 2 leaves only a.
    const std::vector<Case> cases = {
        {"failure past the farthest",
         [](ProbeState& s) {
             run_at(s, 3, failing<Probe::a>);
             run_at(s, 5, failing<Probe::b>);
         },
         5, {Probe::b}, {}},
        {"failure before the farthest",
         [](ProbeState& s) {
             run_at(s, 3, failing<Probe::a>);
             run_at(s, 2, failing<Probe::b>);
         },
         3, {Probe::a}, {}},
        {"failures at the farthest",
         [](ProbeState& s) {
             run_at(s, 3, failing<Probe::a>);
             run_at(s, 3, failing<Probe::b>);
         },
         3, {Probe::a, Probe::b}, {}},
        {"one inner attempt stays", [](ProbeState& s) { run_at(s, 3, [](auto& s) { return s.rule(Probe::a, failing<Probe::b>); }); },
         3, {Probe::b}, {}},
        {"two inner attempts give way",
         [](ProbeState& s) {
             run_at(s, 3, [](auto& s) {
                 // b and c both fail at 3 inside a, so a replaces the two of them. With a single
                 // inner attempt, as in the row before, the inner rule says more and is kept.
                 return s.rule(Probe::a, [](auto& s) { return failing<Probe::b>(s) || failing<Probe::c>(s); });
             });
         },
         3, {Probe::a}, {}},
        {"earlier attempts at the same offset stay",
         [](ProbeState& s) {
             run_at(s, 3, failing<Probe::c>);
             run_at(s, 3, [](auto& s) {
                 // Only what was recorded since a began is replaced. c was there at 3 before that
                 // and stays, while the two records of b give way to a.
                 return s.rule(Probe::a, [](auto& s) { return failing<Probe::b>(s) || failing<Probe::b>(s); });
             });
         },
         3, {Probe::c, Probe::a}, {}},
        {"atomic failure", [](ProbeState& s) { run_at(s, 3, [](auto& s) { return s.atomic(Atomicity::Atomic, failing<Probe::a>); }); },
         0, {}, {}},
        {"match in negative lookahead",
         [](ProbeState& s) {
             // The unwanted match is recorded at 2, where the rule started, and not at 3, where it
             // ended.
             run_at(s, 2, [](auto& s) { return s.lookahead(false, [](auto& s) { return s.rule(Probe::a, one_char); }); });
         },
         2, {}, {Probe::a}},
        {"failure in negative lookahead",
         [](ProbeState& s) { run_at(s, 2, [](auto& s) { return s.lookahead(false, failing<Probe::a>); }); }, 0, {}, {}},
        {"failure in positive lookahead",
         [](ProbeState& s) { run_at(s, 2, [](auto& s) { return s.lookahead(true, failing<Probe::a>); }); }, 2,
         {Probe::a}, {}},
        {"matches record nothing",
         [](ProbeState& s) { static_cast<void>(s.rule(Probe::a, one_char) && s.rule(Probe::b, pass)); }, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeState state("abcdef");
        c.run(state);
        EXPECT_EQ(state.farthest_pos(), c.farthest);
        EXPECT_EQ(state.expected_rules(), c.expected);
        EXPECT_EQ(state.unexpected_rules(), c.unexpected);
    }
}

TEST(ParserState, LookaheadModes) {
    struct Case {
        // Empty means that there is no enclosing lookahead.
        std::optional<bool> outer;
        bool inner;
        Lookahead seen;
    };
    // Inside a negative lookahead the mode is turned round: a negative one nested there is seen as
    // Positive and a positive one as Negative. An enclosing positive lookahead changes nothing.
    const std::vector<Case> cases = {
        {std::nullopt, true, Lookahead::Positive}, {std::nullopt, false, Lookahead::Negative},
        {true, true, Lookahead::Positive},         {true, false, Lookahead::Negative},
        {false, true, Lookahead::Negative},        {false, false, Lookahead::Positive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "outer " << (c.outer ? (*c.outer ? "positive" : "negative") : "none")
                                        << ", inner " << (c.inner ? "positive" : "negative"));
        ProbeState state("a");
        // Stays empty if the callback never runs, and an empty optional compares unequal to each
        // expected mode.
        std::optional<Lookahead> seen;
        const auto probe = [&](ProbeState& s) {
            return s.lookahead(c.inner, [&](ProbeState& s) {
                seen = s.lookahead_mode();
                return true;
            });
        };
        static_cast<void>(c.outer ? state.lookahead(*c.outer, probe) : probe(state));
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(state.lookahead_mode(), Lookahead::None);
    }
}

TEST(ParserState, LookaheadPutsBackPositionAndStack) {
    const std::string_view input = "abc";
    ProbeState state(input);
    state.stack().push(Span::new_internal(input, 0, 1));
    // The body pushes one item and pops two, so the stack falls below the height it had on entry.
    // Dropping the added items would not be enough to undo this; the popped span itself has to
    // come back. The body also consumes all three characters and matches a rule, and neither may
    // leave a trace although the lookahead succeeds.
    ASSERT_TRUE(state.lookahead(true, [&](auto& s) {
        s.stack().push(BorrowedOrArc(std::string_view("x")));
        static_cast<void>(s.stack().pop());
        static_cast<void>(s.stack().pop());
        return s.skip(2) && s.rule(Probe::a, one_char);
    }));
    EXPECT_EQ(state.position().pos(), 0u);
    ASSERT_EQ(state.stack().items.size(), 1u);
    EXPECT_EQ(std::get<Span>(state.stack().items[0]).as_str(), "a");
    EXPECT_TRUE(state.stack().snapshots.empty());
    EXPECT_TRUE(state.queue().empty());
}

TEST(ParserState, AtomicPutsBackTheAtomicity) {
    ProbeState state("a");
    std::optional<Atomicity> seen;
    // The innermost callback fails, so both levels have to restore the atomicity on the way out of
    // a failure: from Atomic to CompoundAtomic and then to NonAtomic.
    EXPECT_FALSE(state.atomic(Atomicity::CompoundAtomic, [&](auto& s) {
        return s.atomic(Atomicity::Atomic, [&](auto& s) {
            seen = s.atomicity();
            return false;
        });
    }));
    EXPECT_EQ(seen, Atomicity::Atomic);
    EXPECT_EQ(state.atomicity(), Atomicity::NonAtomic);
}

TEST(ParserState, RepeatLoopsOverLongInputs) {
    // 1 << 20 is 1,048,576 characters, one round each. A repeat that called itself for each match
    // could run out of call stack here.
    const std::string input(1 << 20, 'a');
    ProbeState state(input);
    EXPECT_TRUE(state.repeat([](auto& s) { return s.match_string("a"); }));
    EXPECT_TRUE(state.end_of_input());
}

TEST(ParserState, SkipUntilAlwaysSucceeds) {
    ProbeState state("ab-cd");
    EXPECT_TRUE(state.skip_until({"-", "+"}));
    EXPECT_EQ(state.position().pos(), 2u);
    const std::string_view absent[] = {"x"};
    // Nothing is found, so the position goes to the end, and the result is still true.
    // Position::skip_until reports false in that case.
    EXPECT_TRUE(state.skip_until(absent));
    EXPECT_TRUE(state.end_of_input());
    EXPECT_FALSE(state.start_of_input());
}

TEST(ParserState, AdvanceToMovesWithinTheInput) {
    // The first character takes two bytes, so the input has four. The target is an offset from the
    // start of the input and not a distance: 2 and then 4 ends at 4. An offset of 5 panics instead
    // of returning false.
    ProbeState state("é-b");
    EXPECT_TRUE(internal::advance_to(state, 2));
    EXPECT_EQ(state.position().pos(), 2u);
    EXPECT_TRUE(internal::advance_to(state, 4));
    EXPECT_TRUE(state.end_of_input());
    EXPECT_PANIC(static_cast<void>(internal::advance_to(state, 5)),
                 "internal error: entered unreachable code");
}

TEST(ParserState, RuleWhoseStartTokenIsGonePanics) {
    ProbeState state("a");
    EXPECT_PANIC(static_cast<void>(state.rule(Probe::a,
                                              [](auto& s) {
                                                  // Takes the queue away while a is still open. The
                                                  // body then reports a match, and the rule has no
                                                  // Start left to pair its End with.
                                                  static_cast<void>(s.take_queue());
                                                  return true;
                                              })),
                 "internal error: entered unreachable code");
}

// Zero switches the limit off, which NoLimitByDefault relies on when it runs after another test of
// this fixture.
struct CallLimit : ::testing::Test {
    void TearDown() override { set_call_limit(0); }
};

TEST_F(CallLimit, NoLimitByDefault) {
    State state("12");
    EXPECT_FALSE(state.call_limit_tracker().depth_and_limit().has_value());
    EXPECT_TRUE(list(state));
    EXPECT_FALSE(state.reached_call_limit());
}

TEST_F(CallLimit, TheCallPastTheLimitFails) {
    // lookahead, atomic, optional and sequence count one call each and use up the four; the
    // match_string inside them is not counted. The rule is the fifth call and is refused.
    set_call_limit(4);
    ProbeState state("aaaa");
    const auto match = [](auto& s) { return s.match_string("a"); };
    EXPECT_TRUE(state.lookahead(true, match));
    EXPECT_TRUE(state.atomic(Atomicity::Atomic, match));
    EXPECT_TRUE(state.optional(match));
    EXPECT_TRUE(state.sequence(match));
    EXPECT_FALSE(state.reached_call_limit());  // the limit is reached once a call is refused
    EXPECT_FALSE(state.rule(Probe::a, pass));
    EXPECT_TRUE(state.reached_call_limit());
    EXPECT_FALSE(state.repeat(match));
    // Four matches were made, but the lookahead gave its character back, and the refused repeat
    // took none.
    EXPECT_EQ(state.position().pos(), 3u);
    EXPECT_TRUE(state.expected_rules().empty());  // a rule stopped by the limit records nothing
}

TEST_F(CallLimit, StopsAParse) {
    const std::string_view input = "12,\"ab\",xy";
    // Calls are counted only while a limit is set, so a limit far above the need is used to learn
    // how many calls this parse makes.
    set_call_limit(1'000'000);
    State counting(input);
    ASSERT_TRUE(list(counting));
    const std::size_t calls = counting.call_limit_tracker().depth_and_limit()->first;

    // The exact count is enough, because only a call beyond the limit is refused. Half of it stops
    // the same parse.
    set_call_limit(calls);
    State enough(input);
    EXPECT_TRUE(list(enough));

    set_call_limit(calls / 2);
    State too_few(input);
    EXPECT_FALSE(list(too_few));
    EXPECT_TRUE(too_few.reached_call_limit());
}

// A lean state makes the tokens that a state recording everything makes, and keeps nothing
// else, whatever the process-wide settings say.
TEST_F(CallLimit, ALeanStateMakesTheSameTokensAndKeepsNoBooks) {
    set_call_limit(1'000'000);
    set_error_detail(true);
    // A full match, a refused keyword, a comma with nothing after it and an empty input: the two
    // states have to agree on failed parses as well as on the one that succeeds.
    for (const std::string_view input : {"12,\"ab\",xy", "12,let", "x,", ""}) {
        SCOPED_TRACE(input);
        LeanParserState<Rule> lean(input);
        State recorded(input);
        EXPECT_EQ(list(lean), list(recorded));
        EXPECT_EQ(pairs_text(lean), pairs_text(recorded));
        EXPECT_EQ(lean.position().pos(), recorded.position().pos());
        EXPECT_FALSE(lean.records_attempts());
        EXPECT_TRUE(internal::only_tokens_observed(lean));
        EXPECT_TRUE(lean.expected_rules().empty());
        EXPECT_TRUE(lean.unexpected_rules().empty());
        EXPECT_EQ(lean.farthest_pos(), 0u);
        EXPECT_FALSE(lean.parse_attempts().enabled);
        EXPECT_FALSE(lean.call_limit_tracker().depth_and_limit().has_value());
    }
    // The fixture resets only the call limit, so detail is switched off here.
    set_error_detail(false);
}

TEST_F(CallLimit, OnlyTokensAreObservedWithoutARecordOrALimit) {
    EXPECT_TRUE(internal::only_tokens_observed(State("x", ParseSettings{}, Attempts::Unrecorded)));
    EXPECT_FALSE(internal::only_tokens_observed(State("x", ParseSettings{}, Attempts::Recorded)));
    // A limit alone makes the answer false, even with attempts unrecorded, since the calls then
    // have to be counted.
    set_call_limit(10);
    EXPECT_FALSE(internal::only_tokens_observed(State("x", ParseSettings{}, Attempts::Unrecorded)));
}

TEST_F(CallLimit, RepeatCountsOnce) {
    // Four matching rounds and the failing one that ends the loop fit under a limit of 1, because
    // repeat is counted on entry and not for each round.
    set_call_limit(1);
    ProbeState state("aaaa");
    EXPECT_TRUE(state.repeat([](auto& s) { return s.match_string("a"); }));
    EXPECT_TRUE(state.end_of_input());
    EXPECT_FALSE(state.reached_call_limit());  // the one call it made was not refused
}

TEST_F(DetailSwitch, TokenAttempts) {
    using Stacks = std::vector<RulesCallStack<Probe>>;
    // A failed token outside any rule leaves the bare token stack; once a rule has taken the
    // attempt over, the stack names that rule.
    const RulesCallStack<Probe> token(ParseAttempt<Probe>::token());
    const RulesCallStack<Probe> under_a(ParseAttempt<Probe>::rule(Probe::a));
    const parsing_token::Literal x{"x"}, ab{"ab"};
    struct Case {
        const char* name;
        bool (*run)(ProbeState&);
        std::size_t max_pos;
        std::vector<ParsingToken> expected;
        std::vector<ParsingToken> unexpected;
        Stacks stacks;
    };
    // Matches move max_pos too. In the third row "x" fails at 0 and is recorded, then "ab" matches
    // up to 2, which moves max_pos there and clears the record.
    const std::vector<Case> cases = {
        {"failed string", [](ProbeState& s) { return s.match_string("x"); }, 0, {x}, {}, {token}},
        {"failed range", [](ProbeState& s) { return s.match_range(U'x', U'z'); }, 0, {parsing_token::Range{U'x', U'z'}},
         {}, {token}},
        {"match past the farthest", [](ProbeState& s) { return s.match_string("x") || s.match_string("ab"); }, 2, {},
         {}, {}},
        {"failure behind the farthest",
         [](ProbeState& s) {
             // The lookahead puts the position back to 0 but leaves max_pos at 2, so the later
             // failure of "x" at 0 lies behind it and is not recorded.
             return s.lookahead(true, [](auto& s) { return s.match_string("ab"); }) && s.match_string("x");
         },
         2, {}, {}, {}},
        {"match in negative lookahead",
         [](ProbeState& s) { return s.lookahead(false, [](auto& s) { return s.match_string("ab"); }); }, 0, {}, {ab},
         {}},
        {"failure in negative lookahead",
         [](ProbeState& s) { return s.lookahead(false, [](auto& s) { return s.match_string("x"); }); }, 0, {}, {}, {}},
        {"rule exit folds", [](ProbeState& s) { return s.rule(Probe::a, [](auto& s) { return s.match_string("x"); }); },
         0, {x}, {}, {under_a}},
        {"atomic rule exit does not fold",
         [](ProbeState& s) {
             // Leaving a rule inside an atomic part does not fold the stacks, so the attempt stays
             // a bare token instead of being put under a.
             return s.atomic(Atomicity::Atomic, [](auto& s) { return s.rule(Probe::a, [](auto& s) { return s.match_string("x"); }); });
         },
         0, {x}, {}, {token}},
    };
    set_error_detail(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeState state("abc");
        static_cast<void>(c.run(state));
        const ParseAttempts<Probe>& attempts = state.parse_attempts();
        EXPECT_EQ(attempts.max_pos, c.max_pos);
        EXPECT_EQ(attempts.expected_tokens, c.expected);
        EXPECT_EQ(attempts.unexpected_tokens, c.unexpected);
        EXPECT_EQ(attempts.call_stacks, c.stacks);
    }
}

}  // namespace
}  // namespace torv
