// Throughput of hand-written rule functions, shaped the way generated parsers are, over a
// 16 MiB JSON text; and the heap allocations that one parse makes.
//
//   json    = { SOI ~ value ~ EOI }
//   value   = { object | array | string | number | boolean | null }
//   object  = { "{" ~ (pair ~ ("," ~ pair)*)? ~ "}" }
//   pair    = { string ~ ":" ~ value }
//   array   = { "[" ~ (value ~ ("," ~ value)*)? ~ "]" }
//   string  = ${ "\"" ~ inner ~ "\"" }
//   inner   = @{ (!("\"" | "\\") ~ ANY)* ~ (escape ~ inner)? }
//   escape  = @{ "\\" ~ ("\"" | "\\" | "/" | "b" | "f" | "n" | "r" | "t") }
//   number  = @{ "-"? ~ int ~ ("." ~ ASCII_DIGIT+)? }
//   int     = @{ "0" | ASCII_NONZERO_DIGIT ~ ASCII_DIGIT* }
//   boolean = { ("true" | "false") ~ !'a'..'z' }
//   null    = { "null" ~ !'a'..'z' }
//   WHITESPACE = _{ " " | "\t" | "\r" | "\n" }
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include <torv/parser_state.hpp>

#include "allocation_count.hpp"

namespace {

using torv::Atomicity;

enum class Rule : std::uint8_t { json, value, object, pair, array, string, inner, escape, number, int_, boolean, null };

// It opens no rule of its own, so skipped whitespace leaves no pair in the result.
template <class State>
bool whitespace(State& state) {
    return state.atomic(Atomicity::Atomic, [](auto& state) {
        return state.match_string(" ") || state.match_string("\t") || state.match_string("\r") ||
               state.match_string("\n");
    });
}

// The implicit whitespace between the items of a non-atomic sequence.
template <class State>
bool skip(State& state) {
    // Text without whitespace passes too, since `repeat` accepts zero matches; callers can
    // therefore chain it with `&&`. In an atomic context it returns true without touching the
    // input.
    return state.atomicity() != Atomicity::NonAtomic || state.repeat(whitespace<State>);
}

// `e*` between non-atomic items.
template <class State, class E>
[[gnu::always_inline]] inline bool star(State& state, E e) {
    return state.sequence([&](auto& state) {
        return state.optional([&](auto& state) {
            return e(state) && state.repeat([&](auto& state) {
                // Skipping and the next element form one sequence, so whitespace that no element
                // follows is given back instead of being taken by the repetition.
                return state.sequence([&](auto& state) { return skip(state) && e(state); });
            });
        });
    });
}

// `(item ~ ("," ~ item)*)?` between `open` and `close`.
template <class State, class Item>
[[gnu::always_inline]] inline bool delimited(State& state, std::string_view open, std::string_view close, Item item) {
    // For `[1 , 2 ]`: the bracket, `1`, a skipped space, then `star` takes `, 2`. Its next round
    // skips the space, finds no comma and rewinds; the last `skip` takes that space before the
    // closing bracket. For `[]` the optional part matches nothing.
    return state.sequence([&](auto& state) {
        return state.match_string(open) && skip(state) &&
               state.optional([&](auto& state) {
                   return state.sequence([&](auto& state) {
                       return item(state) && skip(state) && star(state, [&](auto& state) {
                                  return state.sequence([&](auto& state) {
                                      // The comma and its item belong together: in `[1,]` the
                                      // comma is given back when no item follows, and then `close`
                                      // fails on it.
                                      return state.match_string(",") && skip(state) && item(state);
                                  });
                              });
                   });
               }) &&
               skip(state) && state.match_string(close);
    });
}

// Declared ahead because the rules are mutually recursive: `value` calls `object` and `array`,
// which come back to `value`, the former through `pair`.
template <class State>
bool value(State& state);

template <class State>
bool int_(State& state) {
    // A leading zero ends the integer: of `012` only `0` is matched, and the rule that follows
    // must cope with `12`.
    return state.rule(Rule::int_, [](auto& state) {
        return state.match_string("0") || state.sequence([](auto& state) {
                   return state.match_range(U'1', U'9') &&
                          state.repeat([](auto& state) { return state.match_range(U'0', U'9'); });
               });
    });
}

template <class State>
bool number(State& state) {
    return state.rule(Rule::number, [](auto& state) {
        return state.atomic(Atomicity::Atomic, [](auto& state) {
            return state.sequence([](auto& state) {
                // Only the sign and the fraction are optional, so a lone `-` fails. No `skip` is
                // called here, so `- 1` is no number.
                return state.optional([](auto& state) { return state.match_string("-"); }) && int_(state) &&
                       state.optional([](auto& state) {
                           // The point needs a digit behind it. For `1.` this inner sequence fails
                           // as a whole and the number ends after `1`, leaving the point unread.
                           return state.sequence([](auto& state) {
                               return state.match_string(".") && state.match_range(U'0', U'9') &&
                                      state.repeat([](auto& state) { return state.match_range(U'0', U'9'); });
                           });
                       });
            });
        });
    });
}

template <class State>
bool escape(State& state) {
    return state.rule(Rule::escape, [](auto& state) {
        return state.atomic(Atomicity::Atomic, [](auto& state) {
            return state.sequence([](auto& state) {
                return state.match_string("\\") &&
                       (state.match_string("\"") || state.match_string("\\") || state.match_string("/") ||
                        state.match_string("b") || state.match_string("f") || state.match_string("n") ||
                        state.match_string("r") || state.match_string("t"));
            });
        });
    });
}

template <class State>
bool inner(State& state) {
    return state.rule(Rule::inner, [](auto& state) {
        return state.atomic(Atomicity::Atomic, [](auto& state) {
            return state.sequence([](auto& state) {
                // `skip_until` runs up to a quote or backslash without consuming it, and may take
                // nothing, as in an empty string. For `a\nb` it takes `a`, `escape` takes `\n`,
                // and the nested `inner` takes `b`. Each escape thus adds one level of recursion.
                return state.skip_until({"\"", "\\"}) && state.optional([](auto& state) {
                           return state.sequence([](auto& state) { return escape(state) && inner(state); });
                       });
            });
        });
    });
}

template <class State>
bool string(State& state) {
    return state.rule(Rule::string, [](auto& state) {
        return state.atomic(Atomicity::CompoundAtomic, [](auto& state) {
            return state.sequence([](auto& state) {
                // There is no `skip` between the quotes and `inner`, so blanks at either edge stay
                // part of the string's content.
                return state.match_string("\"") && inner(state) && state.match_string("\"");
            });
        });
    });
}

// The end of a keyword: no letter follows.
template <class State>
bool keyword_end(State& state) {
    // A negative lookahead: it consumes nothing and also succeeds at the end of the input. Only
    // lowercase letters count, so `nulls` is refused while `null1` gets past this check.
    return state.lookahead(false, [](auto& state) { return state.match_range(U'a', U'z'); });
}

template <class State>
bool boolean(State& state) {
    return state.rule(Rule::boolean, [](auto& state) {
        return state.sequence([](auto& state) {
            // `skip` runs before the check, so the lookahead sees the first character after any
            // whitespace: `true x` fails just as `truex` does. The whitespace skipped here lies
            // inside the span of the rule.
            return (state.match_string("true") || state.match_string("false")) && skip(state) && keyword_end(state);
        });
    });
}

template <class State>
bool null(State& state) {
    return state.rule(Rule::null, [](auto& state) {
        return state.sequence([](auto& state) { return state.match_string("null") && skip(state) && keyword_end(state); });
    });
}

template <class State>
bool pair(State& state) {
    return state.rule(Rule::pair, [](auto& state) {
        return state.sequence([](auto& state) {
            return string(state) && skip(state) && state.match_string(":") && skip(state) && value(state);
        });
    });
}

template <class State>
bool object(State& state) {
    return state.rule(Rule::object, [](auto& state) { return delimited(state, "{", "}", pair<State>); });
}

template <class State>
bool array(State& state) {
    return state.rule(Rule::array, [](auto& state) { return delimited(state, "[", "]", value<State>); });
}

template <class State>
bool value(State& state) {
    return state.rule(Rule::value, [](auto& state) {
        // The alternatives begin with different characters (brace, bracket, quote, minus or digit,
        // `t` or `f`, `n`), so at most one gets past its first character. Their order therefore
        // changes the cost, not the result: a `null` is reached after five failed attempts.
        return object(state) || array(state) || string(state) || number(state) || boolean(state) || null(state);
    });
}

template <class State>
bool json(State& state) {
    return state.rule(Rule::json, [](auto& state) {
        return state.sequence([](auto& state) {
            // `end_of_input` makes a partial match fail; without it, text after the first value
            // would go unnoticed. The `skip` before it is needed for the line break that ends the
            // generated text.
            return state.start_of_input() && skip(state) && value(state) && skip(state) && state.end_of_input();
        });
    });
}

// An array of records of about `size` bytes.
std::string make_json(std::size_t size) {
    static const char* const words[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"};
    std::uint64_t seed = 42;
    const auto next = [&](std::uint64_t bound) {
        // A linear congruential generator modulo 2^64, by unsigned wraparound. The low bits of
        // such a generator repeat after short periods, so the shift keeps the upper 31. The fixed
        // seed gives the same text in each run.
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        return (seed >> 33) % bound;
    };
    std::string text = "[\n";
    const auto add = [&](auto... parts) { (text.append(parts), ...); };
    // The size is checked between records, so the text ends with a whole record and may exceed
    // `size` by part of one plus the closing lines. If `size` is at most 2, the array is empty but
    // still parses.
    for (std::size_t id = 0; text.size() < size; ++id) {
        const char* const name[] = {words[next(8)], words[next(8)]};  // braces sequence the calls
        // The draws are stored before `add` is called, because the order in which function
        // arguments are evaluated is unspecified and would change the text.
        const std::uint64_t score[] = {next(1000), next(100)};
        const char* const tags[] = {words[next(8)], words[next(8)]};
        const char* const active = next(2) == 0 ? "true" : "false";
        if (id != 0) add(",\n");
        add("  {\"id\": ", std::to_string(id), ", \"name\": \"", name[0], " ", name[1]);
        add("\", \"score\": -", std::to_string(score[0]), ".", std::to_string(score[1]));
        add(", \"tags\": [\"", tags[0], "\", \"", tags[1]);
        // The `\\n` puts one escape into each record, which exercises `escape` and the recursion
        // of `inner`. The nested arrays do the same for `value`.
        add("\\n\"], \"active\": ", active, ", \"parent\": null, \"nested\": {\"depth\": [0, [1, [2]]]}}");
    }
    text += "\n]\n";
    return text;
}

// How the benchmarked parse keeps its books: on a lean state, as a parse first runs; without
// the attempt record; or with it, as a failed parse runs again for its report.
enum class Books { lean, unrecorded, recorded };

void time_parses(benchmark::State& state, const std::string& input, const auto& make_parser) {
    std::size_t tokens = 0;
    std::size_t parse_allocations = 0;
    for (auto _ : state) {
        const std::size_t before = allocations;
        // The parser is built within the measured span, so what its constructor allocates counts
        // as part of the parse.
        auto parser = make_parser();
        const bool matched = json(parser);
        // Taken right after the match, before the benchmark's own bookkeeping.
        parse_allocations = allocations - before;
        benchmark::DoNotOptimize(matched);
        tokens = parser.queue().size();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
    state.counters["tokens"] = static_cast<double>(tokens);
    state.counters["allocations"] = static_cast<double>(parse_allocations);
}

void parse(benchmark::State& state) {
    using State = torv::ParserState<Rule>;
    const std::string input = make_json(static_cast<std::size_t>(state.range(0)) << 20);

    // The largest limit makes the tracker count without a parse ever reaching it. It must be set
    // before `counting` is constructed.
    torv::set_call_limit(std::numeric_limits<std::size_t>::max());
    std::size_t calls = 0;
    {
        State counting(input);
        // This also vouches for the timed parses, which do not check their result. An error set
        // before the loop leaves it no iterations to run.
        if (!json(counting)) state.SkipWithError("the input does not parse");
        calls = counting.call_limit_tracker().depth_and_limit()->first;
    }
    // The limit is set outside any one state, so it has to be put back or the timed parses would
    // run with the counting limit.
    torv::set_call_limit(0);
    state.counters["combinator_calls"] = static_cast<double>(calls);

    // The second benchmark argument is cast straight to `Books`, so the values 0, 1 and 2 in the
    // registration depend on the order of the enumerators.
    switch (static_cast<Books>(state.range(1))) {
        case Books::lean:
            state.SetLabel("lean state");
            time_parses(state, input, [&] { return torv::LeanParserState<Rule>(input); });
            break;
        case Books::unrecorded:
            state.SetLabel("attempts unrecorded");
            time_parses(state, input, [&] { return State(input, torv::ParseSettings{}, torv::Attempts::Unrecorded); });
            break;
        case Books::recorded:
            state.SetLabel("attempts recorded");
            time_parses(state, input, [&] { return State(input, torv::ParseSettings{}, torv::Attempts::Recorded); });
            break;
    }
}

// Input sizes in MiB, and how the parse keeps its books. A parse allocates the queue, the two
// rule lists (when it records) and the stack's list of snapshots once each, however many rules
// it attempts.
BENCHMARK(parse)->ArgsProduct({{1, 16}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
