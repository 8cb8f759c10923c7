#pragma once

#include <torv_meta/ast.hpp>

namespace torv_meta::optimizer::factorizer {

// Moves a prefix shared by two alternatives out of their choice, and drops an alternative that can
// never match after the first.
ast::Rule factor(ast::Rule rule);

}  // namespace torv_meta::optimizer::factorizer
