// The Rust token layer: the lexer and the printer over the sources of a few Debian packages of
// Rust crates, and code built from quasi-quote templates as the code generator builds it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <rust_syntax/builders.hpp>
#include <rust_syntax/lexer.hpp>
#include <rust_syntax/printer.hpp>
#include <rust_syntax/quote.hpp>

namespace {

using namespace rust_syntax;

// The .rs files of the crates syn, regex-syntax and serde_json, as Debian installs them.
const std::vector<std::string>& sources() {
    // The lambda runs once, on the first call, and later calls return the same vector. BM_Lex and
    // BM_Print both make a call before their loops, so no file is read while the clock runs.
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> out;
        const char* crates[] = {"syn-", "regex-syntax-", "serde_json-"};
        std::error_code error;
        // With an error code passed in, a directory that cannot be opened gives an empty range
        // instead of an exception. The list then stays empty and BM_Lex and BM_Print skip
        // themselves.
        for (const auto& entry : std::filesystem::directory_iterator(TORV_RUST_SOURCES_DIR, error)) {
            const std::string name = entry.path().filename().string();
            // rfind from position 0 can match only at the start, so this is a prefix test. The
            // hyphen ends the crate's name: "syn-2" passes and "synstructure-0" does not.
            if (std::none_of(std::begin(crates), std::end(crates), [&](const char* c) { return name.rfind(c, 0) == 0; })) {
                continue;
            }
            for (const auto& file : std::filesystem::recursive_directory_iterator(entry.path())) {
                if (file.path().extension() != ".rs") continue;
                std::ifstream in(file.path(), std::ios::binary);
                std::stringstream text;
                text << in.rdbuf();
                out.push_back(text.str());
            }
        }
        return out;
    }();
    return texts;
}

void BM_Lex(benchmark::State& state) {
    if (sources().empty()) return state.SkipWithError("no Rust crate sources below " TORV_RUST_SOURCES_DIR);
    std::size_t bytes = 0;
    for (const std::string& text : sources()) bytes += text.size();
    for (auto _ : state) {
        // The result is a temporary that dies inside the loop, so the time includes freeing it as
        // well as lexing.
        for (const std::string& text : sources()) benchmark::DoNotOptimize(lex(text));
    }
    // `bytes` is the size of one pass over the texts: 2,000,000 bytes in 50 iterations are
    // reported as 100,000,000.
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_Lex)->Unit(benchmark::kMillisecond);

void BM_Print(benchmark::State& state) {
    if (sources().empty()) return state.SkipWithError("no Rust crate sources below " TORV_RUST_SOURCES_DIR);
    std::vector<TokenStream> streams;
    std::size_t bytes = 0;
    for (const std::string& text : sources()) {
        // Lexing happens before the loop, so that printing alone is timed. value() needs each text
        // to have lexed.
        streams.push_back(lex(text).value());
        // The rate counts the printed text, not the source files, so it is not measured over the
        // same bytes as BM_Lex's.
        bytes += print(streams.back()).size();
    }
    for (auto _ : state) {
        for (const TokenStream& stream : streams) benchmark::DoNotOptimize(print(stream));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_Print)->Unit(benchmark::kMillisecond);

// Code in the shape the generator gives a grammar: per rule a function whose body is a
// sequence of choices of literals, references and repetitions, each level a template that the
// level below is spliced into (moved, as the generator hands its results on).
TokenStream generated_code(std::size_t rules) {
    TokenStream functions;
    for (std::size_t r = 0; r < rules; ++r) {
        // This one tree names the function, its Rule value and the calls in its body, so each
        // generated rule refers to itself. The number keeps the functions distinct within their
        // module.
        const TokenTree name = raw_ident("rule_" + std::to_string(r));
        TokenStream head;
        TokenStream tails;
        for (std::size_t item = 0; item < 4; ++item) {
            TokenStream choice = quote<"state.match_string(#text)">({{"text", string_literal("item")}});
            const TokenStream inner = quote<"self::#name(state)">({{"name", name}});
            // `#inner` is spliced twice, once for the first match and once inside the repeat after
            // a skip, which is `e ~ e*`. With four items, a rule's body holds eight calls.
            TokenStream repeat = quote<"state.sequence(|state| { state.optional(|state| { #inner.and_then(|state| { "
                                       "state.repeat(|state| { state.sequence(|state| { super::hidden::skip(state)"
                                       ".and_then(|state| { #inner }) }) }) }) }) })">({{"inner", inner}});
            choice.append(quote<".or_else(|state| { #tail })">({{"tail", std::move(repeat)}}));
            // The first item has nothing before it to skip, so it starts the chain. The other
            // three each bring a skip in front of them.
            if (item == 0) {
                head = std::move(choice);
            } else {
                tails.append(quote<".and_then(|state| { super::hidden::skip(state) }).and_then(|state| { #tail })">(
                    {{"tail", std::move(choice)}}));
            }
        }
        // No separator stands between the two: `#tails` starts with `.and_then`, so it carries on
        // the method chain that `#head` begins.
        TokenStream body =
            quote<"state.sequence(|state| { #head #tails })">({{"head", std::move(head)}, {"tails", std::move(tails)}});
        functions.append(quote<"#[inline] #[allow(non_snake_case, unused_variables)] pub fn #name(state: "
                               "::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<"
                               "::std::boxed::Box<::torv::ParserState<'_, Rule>>> { state.rule(Rule::#name, |state| "
                               "{ #body }) }">({{"name", name}, {"body", std::move(body)}}));
    }
    return quote<"impl ::torv::Parser<Rule> for P { fn parse<'i>(rule: Rule, input: &'i str) { mod rules { "
                  "pub mod visible { use super::super::Rule; #functions } } } }">({{"functions", std::move(functions)}});
}

// The number of trees at every depth.
std::size_t token_count(TokenStreamView trees) {
    std::size_t count = 0;
    // A group counts as one tree plus its contents, and its delimiters add nothing: `f(a, b)`
    // gives 1 for `f`, 1 for the group and 3 inside, so 5.
    for (TokenTreeView tree : trees) count += 1 + (tree.is_group() ? token_count(tree.stream()) : 0);
    return count;
}

// 70 rules give about 100 KB of text, as the generator gives the grammar of the grammar language.
constexpr std::int64_t generated_rules = 70;

void BM_QuoteGeneratedCode(benchmark::State& state) {
    const auto rules = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(generated_code(rules));
    // The code is built once more after the loop, so that printing and counting it for the
    // counters stay out of the measured time.
    const TokenStream code = generated_code(rules);
    state.counters["text_bytes"] = static_cast<double>(print(code).size());
    state.counters["tokens"] = static_cast<double>(token_count(code));
}
BENCHMARK(BM_QuoteGeneratedCode)->Arg(generated_rules)->Unit(benchmark::kMicrosecond);

void BM_PrintGeneratedCode(benchmark::State& state) {
    const TokenStream code = generated_code(static_cast<std::size_t>(state.range(0)));
    // The code does not change between iterations, so one print before the loop gives the size for
    // all of them.
    const std::size_t bytes = print(code).size();
    for (auto _ : state) benchmark::DoNotOptimize(print(code));
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_PrintGeneratedCode)->Arg(generated_rules)->Unit(benchmark::kMicrosecond);

void BM_QuoteAndPrintGeneratedCode(benchmark::State& state) {
    const auto rules = static_cast<std::size_t>(state.range(0));
    // Building, printing and freeing the tokens are timed together here, while the two benchmarks
    // above time building and printing apart.
    for (auto _ : state) benchmark::DoNotOptimize(print(generated_code(rules)));
}
BENCHMARK(BM_QuoteAndPrintGeneratedCode)->Arg(generated_rules)->Unit(benchmark::kMicrosecond);

}  // namespace

// The macro defines main, which has to be at global scope, hence its place after the unnamed
// namespace.
BENCHMARK_MAIN();
