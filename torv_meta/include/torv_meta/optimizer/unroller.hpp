#pragma once

#include <cstdint>

#include <torv_meta/ast.hpp>

namespace torv_meta::optimizer::unroller {

// Most items per unrolled repetition: covers real counts ({64}, {1,255}) yet keeps chains shallow.
inline constexpr std::uint32_t max_unrolled_items = 1024;

// Replaces every one-or-more and counted repetition by a chain of copies of its expression;
// every count in the rule must unroll into at most `max_unrolled_items` items.
ast::Rule unroll(ast::Rule rule);

}  // namespace torv_meta::optimizer::unroller
