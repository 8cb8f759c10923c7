#pragma once

#include <vector>

#include <torv/iterators/pairs.hpp>
#include <torv/result.hpp>
#include <torv_meta/ast.hpp>
#include <torv_meta/parser.hpp>

namespace torv_meta::parser {

// Reads the rules of a grammar parse, checks their trees and converts them: the rules in grammar
// order, or the reader's one error, or all the tree checks' errors in text order.
torv::Result<std::vector<ast::Rule>, Errors> consume_rules(torv::Pairs<grammar::Rule> pairs);

}  // namespace torv_meta::parser
