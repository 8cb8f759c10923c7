#pragma once

#include <cstdint>
#include <optional>

#include <torv/error.hpp>
#include <torv_meta/parser/grammar.hpp>
#include <torv_meta/parser/node.hpp>

namespace torv_meta::parser {

// Adds to `total` the expressions that the optimizer adds when it unrolls the repetitions of
// `body` (`+` and the counted ones); the error, at the repetition that takes the total past
// MAX_UNROLLED_EXPRESSIONS.
std::optional<torv::Error<grammar::Rule>> add_unrolled_size(const ParserNode& body,
                                                            std::uint64_t& total);

}  // namespace torv_meta::parser
