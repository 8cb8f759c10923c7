#pragma once

#include <torv_meta/ast.hpp>

namespace torv_meta::optimizer::lister {

// Turns `(item ~ sep)* ~ item` into `item ~ (sep ~ item)*`.
ast::Rule list(ast::Rule rule);

}  // namespace torv_meta::optimizer::lister
