// The whole derive per call, as its C entry runs it: the item's text lexed, the derive (grammar
// sources, front end, generator), the generated parser printed. For the grammar of the grammar
// language, inline and read from its file, and for a generated grammar of 2,000 rules; and the
// heap allocations of one call.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <rust_syntax/lexer.hpp>
#include <rust_syntax/printer.hpp>
#include <torv/panic.hpp>
#include <torv_generator/lib.hpp>

#include "allocation_count.hpp"
#include "generated_grammar.hpp"
#include "meta_grammar.hpp"

namespace {

std::string inline_item(const std::string& grammar) {
    return "#[derive(Parser)]\n#[grammar_inline = r####\"" + grammar + "\"####]\npub struct P;\n";
}

// Bytes per second count the grammar's text.
void run(benchmark::State& state, const std::string& item, std::size_t grammar_bytes) {
    std::size_t output_bytes = 0;
    std::size_t call_allocations = 0;
    for (auto _ : state) {
        try {
            const std::size_t before = allocations;
            const auto tokens = rust_syntax::lex(item);
            std::string text = rust_syntax::print(torv_generator::derive_parser(tokens.value(), true));
            call_allocations = allocations - before;
            output_bytes = text.size();
            benchmark::DoNotOptimize(text);
        } catch (const torv::Panic& panic) {
            state.SkipWithError(panic.what());
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(grammar_bytes));
    state.counters["output_bytes"] = static_cast<double>(output_bytes);
    state.counters["allocations"] = static_cast<double>(call_allocations);
}

void BM_DeriveMetaGrammarInline(benchmark::State& state) {
    const std::string grammar = meta_grammar_text();
    run(state, inline_item(grammar), grammar.size());
}

void BM_DeriveMetaGrammarFile(benchmark::State& state) {
    const std::filesystem::path file(TORV_META_GRAMMAR);
    ::setenv("CARGO_MANIFEST_DIR", file.parent_path().c_str(), 1);
    run(state, "#[derive(Parser)]\n#[grammar = \"" + file.filename().string() + "\"]\npub struct TorvParser;\n",
        meta_grammar_text().size());
}

// 2,000 rules, and more and fewer to show how the time grows with the grammar.
void BM_DeriveGeneratedGrammar(benchmark::State& state) {
    const std::string grammar = generated_grammar(static_cast<std::size_t>(state.range(0)));
    run(state, inline_item(grammar), grammar.size());
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_DeriveMetaGrammarInline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeriveMetaGrammarFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeriveGeneratedGrammar)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)
    ->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
