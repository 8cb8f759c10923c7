// Code generation, from the optimized rules to the printed Rust source of the parser: for the
// grammar of the grammar language and for a generated grammar of 2,000 rules.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include <rust_syntax/builders.hpp>
#include <rust_syntax/printer.hpp>
#include <torv_generator/docs.hpp>
#include <torv_generator/generator.hpp>
#include <torv_meta/front_end.hpp>

#include "generated_grammar.hpp"
#include "meta_grammar.hpp"

namespace {

using torv_generator::generator::OptimizedRule;

// A grammar text and what the front end gives for it, which borrows the text.
struct Grammar {
    explicit Grammar(std::string grammar_text)
        : text(std::move(grammar_text)),
          checked(std::move(torv_meta::front_end(text)).value()),
          doc(torv_generator::docs::consume(checked.pairs)) {}

    std::string text;
    torv_meta::CheckedGrammar checked;
    torv_generator::docs::DocComment doc;
};

std::vector<OptimizedRule> copy(const std::vector<OptimizedRule>& rules) {
    std::vector<OptimizedRule> copies;
    copies.reserve(rules.size());
    for (const OptimizedRule& rule : rules) copies.push_back({rule.name, rule.rule_type, rule.expr.clone()});
    return copies;
}

rust_syntax::TokenStream generate(const Grammar& grammar, std::vector<OptimizedRule> rules) {
    return torv_generator::generator::generate({rust_syntax::ident("P"), {}, false}, {"grammar.torv"},
                                               std::move(rules), grammar.checked.used_builtins, grammar.doc, true);
}

// `generate` alone, or with the printing of its output to text; the copy of the rules that it
// consumes is made outside the timing.
template <bool print>
void run(benchmark::State& state, const Grammar& grammar) {
    std::size_t text_bytes = 0;
    std::size_t slots = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<OptimizedRule> rules = copy(grammar.checked.rules);
        state.ResumeTiming();
        rust_syntax::TokenStream code = generate(grammar, std::move(rules));
        if constexpr (print) {
            std::string text = rust_syntax::print(code);
            text_bytes = text.size();
            benchmark::DoNotOptimize(text);
        }
        slots = code.slot_count();
        benchmark::DoNotOptimize(code);
    }
    state.counters["slots"] = static_cast<double>(slots);
    if constexpr (print) state.counters["text_bytes"] = static_cast<double>(text_bytes);
}

const Grammar& meta_grammar() {
    static const Grammar grammar(meta_grammar_text());
    return grammar;
}

const Grammar& large_grammar() {
    static const Grammar grammar(generated_grammar(2000));
    return grammar;
}

// Printing alone, of the output of `generate`.
void print_only(benchmark::State& state, const Grammar& grammar) {
    const rust_syntax::TokenStream code = generate(grammar, copy(grammar.checked.rules));
    for (auto _ : state) benchmark::DoNotOptimize(rust_syntax::print(code));
}

void BM_GenerateMetaGrammar(benchmark::State& state) { run<false>(state, meta_grammar()); }
void BM_GenerateAndPrintMetaGrammar(benchmark::State& state) { run<true>(state, meta_grammar()); }
void BM_PrintMetaGrammar(benchmark::State& state) { print_only(state, meta_grammar()); }
void BM_Generate2000Rules(benchmark::State& state) { run<false>(state, large_grammar()); }
void BM_GenerateAndPrint2000Rules(benchmark::State& state) { run<true>(state, large_grammar()); }
void BM_Print2000Rules(benchmark::State& state) { print_only(state, large_grammar()); }

BENCHMARK(BM_GenerateMetaGrammar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GenerateAndPrintMetaGrammar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrintMetaGrammar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Generate2000Rules)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GenerateAndPrint2000Rules)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Print2000Rules)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
