#pragma once

#include <string>
#include <unordered_map>

#include <torv/iterators/pairs.hpp>
#include <torv_meta/parser/grammar.hpp>

// The documentation lines of a grammar: `//!` lines before the first rule document the grammar,
// `///` lines document the rule after them.
namespace torv_generator::docs {

struct DocComment {
    // The texts of the grammar's `//!` lines, joined by line feeds.
    std::string grammar_doc;
    // For each rule with `///` lines right before it, its name and their texts joined by line
    // feeds (an empty text for a lone `///`).
    std::unordered_map<std::string, std::string> line_docs;
};

// Collects the documentation from the top-level pairs of a `grammar_rules` parse; lines after
// the last rule document nothing.
DocComment consume(torv::Pairs<torv_meta::parser::grammar::Rule> pairs);

}  // namespace torv_generator::docs
