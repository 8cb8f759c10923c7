#pragma once

#include <torv_meta/ast.hpp>
#include <torv_meta/optimizer.hpp>

namespace torv_meta::optimizer::skipper {

// In an atomic rule, replaces `(!choice-of-literals ~ ANY)*` by a SkipUntil over the literals,
// following references to rules through `rules`. Other rules come back unchanged.
ast::Rule skip(ast::Rule rule, const RuleMap& rules);

}  // namespace torv_meta::optimizer::skipper
