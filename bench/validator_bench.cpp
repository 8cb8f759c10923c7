// The tree checks of the validator on grammars whose reference chains defeat a check that
// expands every reference again on every path.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include <torv_meta/parser.hpp>
#include <torv_meta/validator.hpp>

namespace {

using torv_meta::parser::ParserRule;
using torv_meta::parser::grammar::Rule;

std::string rule_name(std::size_t rule) {
    std::string name = "r";
    name += std::to_string(rule);
    return name;
}

std::vector<ParserRule> read(const std::string& text) {
    auto parsed = torv_meta::parser::parse(Rule::grammar_rules, text);
    if (parsed.is_err()) throw std::runtime_error(parsed.error().to_string());
    auto rules = torv_meta::parser::consume_rules_with_spans(std::move(parsed).value());
    if (rules.is_err()) throw std::runtime_error(rules.error().front().to_string());
    return std::move(rules).value();
}

// `count` rules, each of which refers twice to the next through `join` (" | " or " ~ "); the
// last one's body is `last`. A repetition, a choice and WHITESPACE over the first rule ask
// every test of the chain; an expansion of every reference on every path would take 2^count
// steps.
std::string doubled_chain(std::size_t count, const std::string& join, const std::string& last) {
    std::string text = "a = { r0* | \"y\" }\nWHITESPACE = { r0 }\n";
    for (std::size_t rule = 0; rule + 1 < count; ++rule) {
        const std::string next = rule_name(rule + 1);
        text += rule_name(rule) + " = { " + next + join + next + " }\n";
    }
    text += rule_name(count - 1) + " = { " + last + " }\n";
    return text;
}

// Each rule's first item is the next rule; the last one's is the first.
std::string ring(std::size_t count) {
    std::string text;
    for (std::size_t rule = 0; rule < count; ++rule)
        text += rule_name(rule) + " = { " + rule_name((rule + 1) % count) + " ~ \"x\" }\n";
    return text;
}

void run(benchmark::State& state, const std::string& text) {
    const std::vector<ParserRule> rules = read(text);
    std::size_t errors = 0;
    for (auto _ : state) {
        errors = torv_meta::validator::validate_ast(rules).size();
        benchmark::DoNotOptimize(errors);
    }
    state.counters["errors"] = static_cast<double>(errors);
}

// Every rule fails: each choice goes on to its second alternative.
void BM_Choices(benchmark::State& state) {
    run(state, doubled_chain(static_cast<std::size_t>(state.range(0)), " | ", "\"x\""));
}
// Every rule matches the empty text: each sequence goes on to its right side.
void BM_Sequences(benchmark::State& state) {
    run(state, doubled_chain(static_cast<std::size_t>(state.range(0)), " ~ ", "\"\""));
}
// 10,000 left-recursive rules, each walk ending at the depth limit.
void BM_Ring(benchmark::State& state) { run(state, ring(static_cast<std::size_t>(state.range(0)))); }

BENCHMARK(BM_Choices)->Arg(40)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sequences)->Arg(40)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ring)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
