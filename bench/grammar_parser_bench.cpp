// The parser of the grammar language over 8 MiB of generated grammar text.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include <torv_meta/parser/grammar.hpp>

namespace {

using torv_meta::parser::grammar::Rule;
using torv_meta::parser::grammar::TorvParser;

constexpr std::size_t text_size = 8u << 20;

// Rules of every kind of construct: documentation lines, line and nested block comments,
// strings with escapes, case-insensitive strings, ranges, lookahead, repetitions, the match
// stack and nested parentheses.
std::string grammar_text() {
    std::string text = "//! A generated grammar.\n//! Its rules refer to each other.\n\n";
    for (std::size_t i = 0; text.size() < text_size; ++i) {
        const std::string n = std::to_string(i);
        const std::string prev = "rule_" + std::to_string(i / 2);
        text += "/// Rule " + n + ", documented on\n/// two lines.\n";
        text += "rule_" + n + " = " + (i % 3 == 0 ? "@" : i % 3 == 1 ? "_" : "") + "{\n";
        text += "    \"keyword_" + n + "\" ~ \"a \\\"quoted\\\" text\\n\\t\\u{1F600}\\x41\" ~ " +
                prev + "? // a line comment\n";
        text += "  | ^\"Insensitive\" ~ ('a'..'z' | 'A'..'Z' | '\\''..'\\x7e')+ ~ !\"end\" ~ ANY*\n";
        text += "  | /* a block /* nested */ comment */ PUSH(" + prev + " ~ (x | (y ~ z{2, 5})))"
                " ~ PEEK[1..-1] ~ #tag = item{,3} ~ &(" + prev + "){4,}\n";
        text += "}\n\n";
    }
    return text;
}

void BM_GrammarRules(benchmark::State& state) {
    const std::string text = grammar_text();
    for (auto _ : state) {
        auto result = TorvParser::parse(Rule::grammar_rules, text);
        if (!result.is_ok()) {
            const std::string report = result.error().format();
            state.SkipWithError(report.c_str());
            break;
        }
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

BENCHMARK(BM_GrammarRules)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
