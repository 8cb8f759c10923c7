#pragma once

#include <cstddef>

#include <torv_generator/generator.hpp>

// The expression code as the rule functions need it: written onto the stream being built, and
// measured before anything is built.
namespace torv_generator::generator {

// Appends the code of `expr` to `out`: atomic code (no implicit skipping) or non-atomic code.
void write_expr(TokenStream& out, OptimizedExpr expr, bool atomic);

// The slots that `write_expr` appends for `expr`, worked out from the tree alone in one walk
// over it; SIZE_MAX stands for anything beyond.
std::size_t expr_code_slots(const OptimizedExpr& expr, bool atomic);

}  // namespace torv_generator::generator
