#pragma once

#include <string>

#include <rust_syntax/token.hpp>
#include <torv/result.hpp>

namespace rust_syntax {

// The value of a string literal, `"..."` or `r#"..."#` (its suffix, if any, aside): escapes
// resolved, a line continuation dropped, a raw string's text as it stands. Any other token is
// the error "expected a string literal". (Every literal of a tree was checked when it was
// lexed or built, so its escapes are well-formed.)
torv::Result<std::string, std::string> string_literal_value(TokenTreeView literal);

}  // namespace rust_syntax
