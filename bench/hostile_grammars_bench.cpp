// The whole front end, as the derive runs it (the report of the errors included), on grammars
// that are large or hostile in one way each: many errors, many errors on one long line, a skip
// pattern over rules that double their strings at each link, and long flat chains.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include <torv_meta/front_end.hpp>

#include "hostile_grammars.hpp"

namespace {

using namespace hostile_grammars;

void run(benchmark::State& state, const std::string& grammar) {
    for (auto _ : state) {
        auto checked = torv_meta::front_end(grammar);
        std::size_t made = checked.is_err() ? checked.error().message().size() : checked.value().rules.size();
        benchmark::DoNotOptimize(made);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(grammar.size()));
}

std::size_t size_of(const benchmark::State& state) { return static_cast<std::size_t>(state.range(0)); }

void BM_DuplicateDefinitions(benchmark::State& state) { run(state, duplicate_definitions(size_of(state))); }
BENCHMARK(BM_DuplicateDefinitions)->Arg(40000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_UndefinedNamesOnOneLine(benchmark::State& state) { run(state, undefined_names_on_one_line(size_of(state))); }
BENCHMARK(BM_UndefinedNamesOnOneLine)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_DoublingSkip(benchmark::State& state) { run(state, doubling_skip(size_of(state))); }
BENCHMARK(BM_DoublingSkip)->Arg(24)->Arg(30)->Arg(40)->Unit(benchmark::kMicrosecond);

void BM_FlatChoice(benchmark::State& state) { run(state, flat_chain(size_of(state), " | ")); }
BENCHMARK(BM_FlatChoice)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FlatSequence(benchmark::State& state) { run(state, flat_chain(size_of(state), " ~ ")); }
BENCHMARK(BM_FlatSequence)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
