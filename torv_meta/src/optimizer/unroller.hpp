#pragma once

#include <cstdint>

#include <torv_meta/ast.hpp>

namespace torv_meta::optimizer::unroller {

// Replaces every one-or-more and counted repetition by a chain of copies of its expression.
// The rule reader bounds the counts (parser::MAX_REPEAT_COUNT) and what they unroll into.
ast::Rule unroll(ast::Rule rule);

}  // namespace torv_meta::optimizer::unroller
