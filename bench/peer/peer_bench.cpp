// Side by side: the torv runtime against PEGTL on the same grammars and inputs.
//
// Workload "grammar": torv's parser of its grammar language (TorvParser from grammar_rules)
// against the same meta-grammar written for PEGTL, over one large generated grammar text.
// Workload "json": a JSON parser on the torv runtime against PEGTL's own JSON grammar, over JSON
// files given with --json=PATH and one large generated document.
// PEGTL runs twice on each: as a pure recognizer and building a parse tree of the same rules
// that make pairs on the torv side.
//
// Before anything is timed, every contestant must accept every input, and the torv pairs and
// the PEGTL tree nodes must agree in number for each rule; otherwise the program stops.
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
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <tao/pegtl.hpp>
#include <tao/pegtl/contrib/parse_tree.hpp>

#include <torv_meta/parser/grammar.hpp>

#include "inputs.hpp"
#include "pegtl_json.hpp"
#include "pegtl_meta_grammar.hpp"
#include "torv_json.hpp"

namespace {

namespace p = tao::pegtl;
using Input = p::memory_input<p::tracking_mode::lazy, p::eol::lf_crlf>;
// Number of nodes for each rule name.
using Counts = std::map<std::string, std::size_t, std::less<>>;

struct Workload {
    std::string name;  // "grammar" or "json"
    std::string input_name;
    std::string text;
};

// One contestant: parses the text and reports whether it accepted it; with `counts`, it also
// counts the nodes of its tree (outside the timed runs).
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

void count_pegtl_nodes(const p::parse_tree::node& node, Counts& counts) {
    if (!node.is_root()) {
        const std::string_view type = node.type;
        const std::size_t colon = type.rfind(':');
        ++counts[std::string(colon == std::string_view::npos ? type : type.substr(colon + 1))];
    }
    for (const auto& child : node.children) count_pegtl_nodes(*child, counts);
}

template <class Grammar>
bool pegtl_recognize(std::string_view text, Counts*) {
    Input in(text.data(), text.size(), "input");
    return p::parse<Grammar>(in);
}

template <class Grammar, template <class...> class Selector>
bool pegtl_tree(std::string_view text, Counts* counts) {
    Input in(text.data(), text.size(), "input");
    const auto root = p::parse_tree::parse<Grammar, Selector>(in);
    if (root == nullptr) return false;
    if (counts != nullptr) count_pegtl_nodes(*root, *counts);
    benchmark::DoNotOptimize(root.get());
    return true;
}

bool torv_grammar(std::string_view text, Counts* counts) {
    using torv_meta::parser::grammar::Rule;
    const auto result = torv_meta::parser::grammar::TorvParser::parse(Rule::grammar_rules, text);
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
                {"pegtl_recognizer", pegtl_recognize<peer::pegtl_meta::grammar_rules>},
                {"pegtl_parse_tree", pegtl_tree<peer::pegtl_meta::grammar_rules, peer::pegtl_meta::tree_rule>}};
    return {{"torv", torv_json},
            {"pegtl_recognizer", pegtl_recognize<peer::pegtl_json::document>},
            {"pegtl_parse_tree", pegtl_tree<peer::pegtl_json::document, peer::pegtl_json::tree_rule>}};
}

std::string describe(const Counts& counts) {
    std::string text;
    for (const auto& [name, count] : counts) text += "  " + name + " " + std::to_string(count) + "\n";
    return text;
}

// Runs every contestant once on the workload and compares the trees; false on any fault.
bool check(const Workload& workload) {
    std::map<std::string, Counts> trees;
    bool sound = true;
    for (const auto& [name, contestant] : contestants(workload.name)) {
        Counts counts;
        if (!contestant(workload.text, &counts)) {
            std::cerr << "FAULT: " << name << " rejects " << workload.input_name << "\n";
            sound = false;
        }
        if (!counts.empty()) trees.emplace(name, std::move(counts));
    }
    const Counts& torv = trees["torv"];
    const Counts& pegtl = trees["pegtl_parse_tree"];
    if (sound && torv != pegtl) {
        std::cerr << "FAULT: the trees of " << workload.input_name << " differ\ntorv:\n"
                  << describe(torv) << "pegtl_parse_tree:\n"
                  << describe(pegtl);
        sound = false;
    }
    std::size_t nodes = 0;
    for (const auto& entry : torv) nodes += entry.second;
    std::cerr << "checked " << workload.name << "/" << workload.input_name << ": " << workload.text.size()
              << " bytes, " << nodes << " nodes in " << torv.size() << " kinds, "
              << (sound ? "all accept, trees agree" : "FAULTY") << "\n";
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
        std::cerr << "not timed: a contestant fails or the trees differ\n";
        return 1;
    }

    for (const Workload& workload : workloads) {
        for (auto& [name, contestant] : contestants(workload.name)) {
            benchmark::RegisterBenchmark(
                (workload.name + "/" + workload.input_name + "/" + name).c_str(),
                [&workload, run = contestant](benchmark::State& state) {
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
