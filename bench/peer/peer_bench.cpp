// Side by side: the torv runtime against PEGTL on the same grammars and inputs.
//
// Workload "grammar": torv's parser of its grammar language (TorvParser from grammar_rules)
// against the same meta-grammar written for PEGTL, over one large generated grammar text.
// Workload "json": a JSON parser on the torv runtime against PEGTL's own JSON grammar, over JSON
// files given with --json=PATH and one large generated document.
//
// The grammar parser runs twice: as TorvParser::parse runs, taking its hand-written shortcuts,
// and plain, every rule as its grammar reads it, as generated code runs (the JSON rule set
// takes no shortcuts). PEGTL runs twice on each workload: as a pure recognizer, and with a
// control class that builds the flat token queue that torv builds (pegtl_flat_tokens.hpp), for
// the same rules.
//
// Before anything is timed, every contestant must accept every input, and torv's pairs, plain
// and not, and PEGTL's tokens must agree in number for each rule; otherwise the program stops.
// Each timed repetition parses its input once untimed first, so that it starts warm: the
// input in the cache, the queue storage that each side keeps from its last parse at hand.
//
// Options of its own (the rest go to Google Benchmark):
//   --json=PATH        a JSON file to measure (repeatable)
//   --grammar-mib=N    size of the generated grammar text (default 32)
//   --json-mib=N       size of the generated JSON document (default 24)

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <tao/pegtl.hpp>

#include <torv_meta/parser/grammar.hpp>

#include "inputs.hpp"
#include "parser/grammar_rules.hpp"
#include "pegtl_flat_tokens.hpp"
#include "pegtl_json.hpp"
#include "pegtl_meta_grammar.hpp"
#include "torv_json.hpp"

namespace {

namespace p = tao::pegtl;
using Input = p::memory_input<p::tracking_mode::lazy, p::eol::lf_crlf>;
// Number of pairs or tokens for each rule name.
using Counts = std::map<std::string, std::size_t, std::less<>>;

struct Workload {
    std::string name;  // "grammar" or "json"
    std::string input_name;
    std::string text;
};

// One contestant: parses the text and reports whether it accepted it; with `counts`, it also
// counts what it built for each rule (outside the timed runs).
using Contestant = std::function<bool(std::string_view text, Counts* counts)>;

template <class R>
bool count_torv(const torv::Result<torv::Pairs<R>, torv::Error<R>>& result, Counts* counts) {
    if (!result.is_ok()) {
        std::cerr << result.error().to_string() << "\n";
        return false;
    }
    if (counts != nullptr)
        for (const auto& pair : result.value().flatten()) ++(*counts)[std::string(rule_name(pair.as_rule()))];
    return true;
}

// A rule's name without its namespaces.
std::string_view unqualified(std::string_view type) {
    const std::size_t colon = type.rfind(':');
    return colon == std::string_view::npos ? type : type.substr(colon + 1);
}

template <class Grammar>
bool pegtl_recognize(std::string_view text, Counts*) {
    Input in(text.data(), text.size(), "input");
    return p::parse<Grammar>(in);
}

template <class Grammar, template <class...> class Selector>
bool pegtl_flat_tokens(std::string_view text, Counts* counts) {
    using namespace peer::pegtl_flat;
    static Queue queue;
    queue.reset(text.data());
    Input in(text.data(), text.size(), "input");
    if (!p::parse<Grammar, p::nothing, flat_tokens<Selector>::template control>(in, queue)) return false;
    benchmark::DoNotOptimize(queue.tokens.begin());
    if (counts != nullptr)
        for (const Token& token : queue.tokens)
            if (token.kind == Token::Kind::End) ++(*counts)[std::string(unqualified(rule_names()[token.rule]))];
    return true;
}

bool torv_grammar(std::string_view text, Counts* counts) {
    using torv_meta::parser::grammar::Rule;
    const auto result = torv_meta::parser::grammar::TorvParser::parse(Rule::grammar_rules, text);
    benchmark::DoNotOptimize(&result);
    return count_torv(result, counts);
}

bool torv_grammar_plain(std::string_view text, Counts* counts) {
    using torv_meta::parser::grammar::Rule;
    const auto result = torv_meta::parser::grammar::parse_plain(Rule::grammar_rules, text);
    benchmark::DoNotOptimize(&result);
    return count_torv(result, counts);
}

bool torv_json(std::string_view text, Counts* counts) {
    const auto result = peer::torv_json::parse(text);
    benchmark::DoNotOptimize(&result);
    return count_torv(result, counts);
}

std::vector<std::pair<std::string, Contestant>> contestants(const std::string& workload) {
    if (workload == "grammar")
        return {{"torv", torv_grammar},
                {"torv_plain", torv_grammar_plain},
                {"pegtl_recognizer", pegtl_recognize<peer::pegtl_meta::grammar_rules>},
                {"pegtl_flat_tokens", pegtl_flat_tokens<peer::pegtl_meta::grammar_rules, peer::pegtl_meta::token_rule>}};
    return {{"torv", torv_json},
            {"pegtl_recognizer", pegtl_recognize<peer::pegtl_json::document>},
            {"pegtl_flat_tokens", pegtl_flat_tokens<peer::pegtl_json::document, peer::pegtl_json::token_rule>}};
}

std::string describe(const Counts& counts) {
    std::string text;
    for (const auto& [name, count] : counts) text += "  " + name + " " + std::to_string(count) + "\n";
    return text;
}

// Runs every contestant once on the workload and compares what they built; false on any fault.
bool check(const Workload& workload) {
    std::map<std::string, Counts> built;
    bool sound = true;
    for (const auto& [name, contestant] : contestants(workload.name)) {
        Counts counts;
        if (!contestant(workload.text, &counts)) {
            std::cerr << "FAULT: " << name << " rejects " << workload.input_name << "\n";
            sound = false;
        }
        if (!counts.empty()) built.emplace(name, std::move(counts));
    }
    const Counts& torv = built["torv"];
    for (const auto& [name, counts] : built) {
        if (sound && counts != torv) {
            std::cerr << "FAULT: torv and " << name << " differ on " << workload.input_name << "\ntorv:\n"
                      << describe(torv) << name << ":\n"
                      << describe(counts);
            sound = false;
        }
    }
    std::size_t nodes = 0;
    for (const auto& entry : torv) nodes += entry.second;
    std::cerr << "checked " << workload.name << "/" << workload.input_name << ": " << workload.text.size()
              << " bytes, " << nodes << " nodes in " << torv.size() << " kinds, "
              << (sound ? "all accept, counts agree" : "FAULTY") << "\n";
    return sound;
}

std::string file_name(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> json_paths;
    std::size_t grammar_mib = 32;
    std::size_t json_mib = 24;
    std::vector<char*> rest = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("--json=")) {
            json_paths.emplace_back(arg.substr(7));
        } else if (arg.starts_with("--grammar-mib=")) {
            grammar_mib = std::stoul(std::string(arg.substr(14)));
        } else if (arg.starts_with("--json-mib=")) {
            json_mib = std::stoul(std::string(arg.substr(11)));
        } else {
            rest.push_back(argv[i]);
        }
    }

    std::vector<Workload> workloads;
    workloads.push_back({"grammar", "generated", peer::generate_grammar_text(grammar_mib << 20)});
    for (const std::string& path : json_paths) workloads.push_back({"json", file_name(path), peer::read_file(path)});
    workloads.push_back({"json", "generated", peer::generate_json_document(json_mib << 20)});

    bool sound = true;
    for (const Workload& workload : workloads) sound = check(workload) && sound;
    if (!sound) {
        std::cerr << "not timed: a contestant fails or the counts differ\n";
        return 1;
    }

    for (const Workload& workload : workloads) {
        for (auto& [name, contestant] : contestants(workload.name)) {
            benchmark::RegisterBenchmark(
                (workload.name + "/" + workload.input_name + "/" + name).c_str(),
                [&workload, run = contestant](benchmark::State& state) {
                    if (!run(workload.text, nullptr)) state.SkipWithError("input rejected");
                    for (auto _ : state)
                        if (!run(workload.text, nullptr)) state.SkipWithError("input rejected");
                    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                                            static_cast<std::int64_t>(workload.text.size()));
                })
                ->Unit(benchmark::kMillisecond);
        }
    }

    int bench_argc = static_cast<int>(rest.size());
    benchmark::Initialize(&bench_argc, rest.data());
    if (benchmark::ReportUnrecognizedArguments(bench_argc, rest.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
