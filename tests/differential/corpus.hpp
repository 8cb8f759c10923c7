#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The texts on which the grammar-language parser and the parser derived from its grammar must
// agree: the project's grammars, large generated ones, and broken ones. Every text is valid
// UTF-8, as every grammar that reaches the derive is.
namespace differential {

struct Input {
    std::string name;  // unique, usable as a file name; says where the text comes from
    std::string text;
};

struct Corpus {
    std::vector<Input> from_grammar_rules;  // parsed from grammar_rules
    std::vector<Input> from_every_rule;     // the short texts, parsed from each rule in turn
    // Grammars nested deeper than the grammar-language parser takes, which it refuses; the
    // derived parser has no such limit.
    std::vector<Input> beyond_limits;
};

// The corpus, from the project's files below `source_dir` and the generators of the tests.
Corpus make_corpus(const std::filesystem::path& source_dir);

}  // namespace differential
