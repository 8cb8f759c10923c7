#pragma once

#include <string>

#include <torv_meta/parser/grammar.hpp>

namespace torv_meta::parser {

// Display names of grammar-language tokens: the text that a parse error of the grammar
// language shows for a rule. Symbol rules show their symbol in backticks; every rule
// without a text of its own shows its declared name.
std::string rename_meta_rule(const grammar::Rule& rule);

}  // namespace torv_meta::parser
