// The grammar-language parser's side of the differential test of rust/e2e/differential, which
// runs it and compares what it writes with what the parser derived from the same grammar
// (torv_meta/grammar/torv.torv) makes of the same texts.
//
//   torv_differential corpus DIR         writes the corpus: one file per text, in DIR/grammar_rules
//                                        (parsed from grammar_rules), DIR/every_rule (parsed from
//                                        each rule in turn) and DIR/beyond_limits
//   torv_differential outcomes DIR OUT   writes the outcome of each file of DIR's folders to the
//                                        file of the same name in OUT: of DIR/every_rule from
//                                        each rule in turn, of any other folder from grammar_rules
//
// An outcome holds, for each rule a text is parsed from, a line "== RULE" and then either
// "pairs" and each top-level pair in display form on a line of its own, or the error: "error at
// OFFSET", the expected and the unexpected rules (or the message of a custom error) and the
// rendered report.

#include <cstddef>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <torv_meta/parser/grammar.hpp>

#include "corpus.hpp"
#include "inputs.hpp"

namespace {

namespace fs = std::filesystem;

using torv_meta::parser::grammar::Rule;
using torv_meta::parser::grammar::rule_count;
using torv_meta::parser::grammar::rule_name;
using torv_meta::parser::grammar::TorvParser;

constexpr std::string_view every_rule_folder = "every_rule";

std::string rule_list(const std::vector<Rule>& rules) {
    std::string out;
    for (const Rule rule : rules) {
        if (!out.empty()) out += ", ";
        out += rule_name(rule);
    }
    return out;
}

void write_outcome(std::string& out, Rule rule, std::string_view text) {
    out += "== ";
    out += rule_name(rule);
    out += "\n";
    auto result = TorvParser::parse(rule, text);
    if (result.is_ok()) {
        out += "pairs\n";
        for (const auto& pair : result.value()) out += pair.to_string() + "\n";
        return;
    }
    const auto& error = result.error();
    if (const auto* pos = std::get_if<torv::offset_location::Pos>(&error.location())) {
        out += "error at " + std::to_string(pos->pos) + "\n";
    } else {
        const auto& span = std::get<torv::offset_location::Span>(error.location());
        out += "error over " + std::to_string(span.start) + ".." + std::to_string(span.end) + "\n";
    }
    if (const auto* parsing = error.variant().as_parsing()) {
        out += "expected: " + rule_list(parsing->expected) + "\n";
        out += "unexpected: " + rule_list(parsing->unexpected) + "\n";
    } else {
        out += "message: " + error.variant().as_custom()->message + "\n";
    }
    out += error.to_string() + "\n";
}

void write_file(const fs::path& path, std::string_view text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
    if (!file) throw std::runtime_error("cannot write " + path.string());
}

void write_corpus(const fs::path& dir) {
    const differential::Corpus corpus = differential::make_corpus(TORV_SOURCE_DIR);
    for (const auto& [folder, inputs] : {std::pair{"grammar_rules", &corpus.from_grammar_rules},
                                         std::pair{every_rule_folder.data(), &corpus.from_every_rule},
                                         std::pair{"beyond_limits", &corpus.beyond_limits}}) {
        fs::create_directories(dir / folder);
        for (const differential::Input& input : *inputs) write_file(dir / folder / input.name, input.text);
    }
}

void write_outcomes(const fs::path& dir, const fs::path& out_dir) {
    for (const auto& folder : fs::directory_iterator(dir)) {
        const bool every_rule = folder.path().filename() == every_rule_folder;
        fs::create_directories(out_dir / folder.path().filename());
        for (const auto& file : fs::directory_iterator(folder.path())) {
            const std::string text = peer::read_file(file.path().string());
            std::string out;
            if (every_rule) {
                for (std::size_t rule = 0; rule < rule_count; ++rule) write_outcome(out, static_cast<Rule>(rule), text);
            } else {
                write_outcome(out, Rule::grammar_rules, text);
            }
            write_file(out_dir / folder.path().filename() / file.path().filename(), out);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    try {
        if (args.size() == 2 && args[0] == "corpus") {
            write_corpus(args[1]);
        } else if (args.size() == 3 && args[0] == "outcomes") {
            write_outcomes(args[1], args[2]);
        } else {
            std::cerr << "usage: torv_differential corpus DIR | torv_differential outcomes DIR OUT\n";
            return 2;
        }
    } catch (const std::exception& error) {
        std::cerr << "torv_differential: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
