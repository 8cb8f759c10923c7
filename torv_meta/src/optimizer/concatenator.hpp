#pragma once

#include <torv_meta/ast.hpp>

namespace torv_meta::optimizer::concatenator {

// In an atomic rule, joins a sequence of two literals (or of two case-insensitive literals) into
// one.
ast::Rule concatenate(ast::Rule rule);

}  // namespace torv_meta::optimizer::concatenator
