#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <torv/error.hpp>
#include <torv/iterators/pairs.hpp>
#include <torv/result.hpp>
#include <torv_meta/optimizer.hpp>
#include <torv_meta/parser/grammar.hpp>

// The whole grammar front end in one call: from a grammar text to the optimized rules that
// code is generated from, or to the located errors of the stage that refused it.
namespace torv_meta {

// What the front end hands to code generation. The pairs and the names borrow the grammar text.
struct CheckedGrammar {
    // The top-level pairs of the parse from `grammar_rules`, not yet walked; they hold the
    // documentation comments.
    torv::Pairs<parser::grammar::Rule> pairs;
    // The built-in rules that the grammar uses and does not define, each once, in no
    // particular order.
    std::vector<std::string_view> used_builtins;
    // The optimized rules, in grammar order.
    std::vector<optimizer::OptimizedRule> rules;
};

// Where and why the front end stopped.
struct FrontEndError {
    // The grammar parse (its one error), the name checks (all of their errors), or the rule
    // reader (its one error) and the tree checks (all of theirs, in text order).
    enum class Stage : std::uint8_t { Parse, Names, Rules };

    Stage stage;
    std::vector<torv::Error<parser::grammar::Rule>> errors;

    // The derive's failure message: for the parse, "error parsing \n" and the report of its
    // error with the grammar-language tokens shown by their symbols; for the other stages,
    // the report of all their errors ("grammar error", a blank line, the reports).
    std::string message() const;
};

// Parses `grammar_text`, checks its rule names on a copy of the pairs, reads the rules (which
// checks their trees) and optimizes them, stopping at the first stage that finds faults.
// Positions in the errors count in `grammar_text`.
torv::Result<CheckedGrammar, FrontEndError> front_end(std::string_view grammar_text);

}  // namespace torv_meta
