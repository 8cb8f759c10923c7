// The whole grammar front end per call: parse, check the names, read and check the rules,
// optimize.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <torv_meta/optimizer.hpp>
#include <torv_meta/parser.hpp>
#include <torv_meta/parser/consume_rules.hpp>
#include <torv_meta/validator.hpp>

namespace {

using torv_meta::parser::grammar::Rule;

std::vector<torv_meta::optimizer::OptimizedRule> front_end(const std::string& grammar) {
    auto pairs = torv_meta::parser::parse(Rule::grammar_rules, grammar);
    if (pairs.is_err()) throw std::runtime_error(pairs.error().to_string());
    auto names = torv_meta::validator::validate_pairs(pairs.value());
    if (names.is_err()) throw std::runtime_error(names.error().front().to_string());
    auto rules = torv_meta::parser::consume_rules(std::move(pairs).value());
    if (rules.is_err()) throw std::runtime_error(rules.error().front().to_string());
    return torv_meta::optimizer::optimize(std::move(rules).value());
}

std::string meta_grammar() {
    std::ifstream file(std::filesystem::path(TORV_SOURCE_DIR) / "torv_meta/grammar/torv.torv",
                       std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    if (text.str().empty()) throw std::runtime_error("cannot read the grammar of the grammar language");
    return text.str();
}

// `count` rules of every modifier, with references to the rules after them, literals with
// escapes, ranges, counted repetitions, skip patterns, predicates, the stack and documentation.
std::string generated_grammar(std::size_t count) {
    static const char* const modifiers[] = {"", "_", "@", "$", "!"};
    const auto name = [](std::size_t i) {
        std::string text = "r";
        text += std::to_string(i);
        return text;
    };
    std::string text = "//! A generated grammar.\nWHITESPACE = _{ \" \" | \"\\t\" | NEWLINE }\n";
    text += "COMMENT = _{ \"/*\" ~ (!\"*/\" ~ ANY)* ~ \"*/\" }\n";
    for (std::size_t i = 0; i < count; ++i) {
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
    for (auto _ : state) benchmark::DoNotOptimize(front_end(grammar));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(grammar.size()));
}

void BM_MetaGrammar(benchmark::State& state) { run(state, meta_grammar()); }
BENCHMARK(BM_MetaGrammar)->Unit(benchmark::kMicrosecond);

void BM_GeneratedGrammar(benchmark::State& state) {
    run(state, generated_grammar(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_GeneratedGrammar)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
