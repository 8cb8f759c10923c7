// The whole grammar front end per call: parse, check the names, read and check the rules,
// optimize; and the heap allocations of one call.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include <torv_meta/front_end.hpp>

#include "allocation_count.hpp"
#include "meta_grammar.hpp"

namespace {

// `count` rules of every modifier, with references to the rules after them, literals with
// escapes, ranges, counted repetitions, skip patterns, predicates, the stack and documentation.
std::string generated_grammar(std::size_t count) {
    // The modifier follows `i % 5` and the body `i % 4`, so 20 rules in a row pair each modifier
    // with each body once.
    static const char* const modifiers[] = {"", "_", "@", "$", "!"};
    const auto name = [](std::size_t i) {
        std::string text = "r";
        text += std::to_string(i);
        return text;
    };
    std::string text = "//! A generated grammar.\nWHITESPACE = _{ \" \" | \"\\t\" | NEWLINE }\n";
    text += "COMMENT = _{ \"/*\" ~ (!\"*/\" ~ ANY)* ~ \"*/\" }\n";
    for (std::size_t i = 0; i < count; ++i) {
        // The last rule refers back to `r0`, and a reference two ahead falls back to `r1`, so with
        // at least two rules each reference names a defined rule. The bodies that refer to a rule
        // match a literal first, which keeps this cycle free of left recursion.
        const std::string next = name(i + 1 < count ? i + 1 : 0);
        text += "/// A rule.\n";
        text += name(i);
        text += " = ";
        text += modifiers[i % 5];
        text += "{ ";
        switch (i % 4) {
            case 0:
                text += "\"k\\n\" ~ (";
                text += next;
                text += " | 'a'..'z'+) ~ ";
                text += name(i + 2 < count ? i + 2 : 1);
                text += '?';
                break;
            case 1: text += "(!(\"\\\"\" | \"\\\\\") ~ ANY)* ~ ^\"x\" ~ ASCII_DIGIT{2,4}"; break;
            case 2:
                text += "PUSH(\"p\" | \"q\") ~ (&";
                text += next;
                text += " ~ POP)? | \"d\" ~ DROP";
                break;
            default:
                text += "\"a\" ~ \"b\" ~ ";
                text += next;
                text += "* | \"a\" ~ \"c\" | (\"e\" ~ \",\")* ~ \"e\"";
                break;
        }
        text += " }\n";
    }
    return text;
}

void run(benchmark::State& state, const std::string& grammar) {
    std::size_t call_allocations = 0;
    for (auto _ : state) {
        const std::size_t before = allocations;
        auto checked = torv_meta::front_end(grammar);
        // The difference is taken before the result is inspected, so copying an error message is
        // not counted. Each iteration overwrites the number: the counter shows one call, not a
        // sum.
        call_allocations = allocations - before;
        if (checked.is_err()) {
            // `SkipWithError` does not leave a range-based loop by itself, hence the `break`.
            state.SkipWithError(checked.error().message().c_str());
            break;
        }
        benchmark::DoNotOptimize(checked);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(grammar.size()));
    state.counters["allocations"] = static_cast<double>(call_allocations);
}

void BM_MetaGrammar(benchmark::State& state) { run(state, meta_grammar_text()); }
BENCHMARK(BM_MetaGrammar)->Unit(benchmark::kMicrosecond);

void BM_GeneratedGrammar(benchmark::State& state) {
    // The text is built before `run` enters its timed loop, and the temporary lives until `run`
    // returns.
    run(state, generated_grammar(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_GeneratedGrammar)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
