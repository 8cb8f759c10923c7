#pragma once

#include <torv_meta/ast.hpp>

namespace torv_meta::optimizer::rotater {

// Turns every left-nested run of sequences, and every one of choices, into a chain nested to the
// right.
ast::Rule rotate(ast::Rule rule);

}  // namespace torv_meta::optimizer::rotater
