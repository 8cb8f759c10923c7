// Throughput of Position::skip_until over a long text in which the texts looked for occur
// only at the very end.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <torv/position.hpp>

namespace {

// 64 MiB of lowercase words, spaces and line feeds, ending with `tail`.
std::string make_text(std::string_view tail) {
    constexpr std::size_t size = std::size_t{64} << 20;
    std::string text;
    text.reserve(size + tail.size());
    std::uint64_t seed = 0x9E3779B97F4A7C15u;
    while (text.size() < size) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        const std::size_t length = 1 + (seed >> 60);
        for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('a' + (seed >> (8 + 5 * i)) % 26);
        text += (seed >> 32) % 12 == 0 ? '\n' : ' ';
    }
    text.resize(size);
    text += tail;
    return text;
}

void skip_until(benchmark::State& state, std::vector<std::string_view> texts, std::string_view tail) {
    const std::string text = make_text(tail);
    for (auto _ : state) {
        torv::Position position = torv::Position::from_start(text);
        const bool found = position.skip_until(std::span<const std::string_view>(texts));
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(position);
        if (!found || position.pos() + tail.size() != text.size()) state.SkipWithError("not found at the end");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// First bytes that never occur before the end.
BENCHMARK_CAPTURE(skip_until, one_text, {"*/"}, "*/");
BENCHMARK_CAPTURE(skip_until, two_texts, {"\"", "\\"}, "\\");
BENCHMARK_CAPTURE(skip_until, three_texts, {"*/", "/*", "#"}, "#");
// A first byte that occurs all the time, so that the scan for it finds many false candidates.
BENCHMARK_CAPTURE(skip_until, one_text_common_first_byte, {"e*/"}, "e*/");
BENCHMARK_CAPTURE(skip_until, two_texts_common_first_byte, {"e*/", "\""}, "\"");

}  // namespace

BENCHMARK_MAIN();
