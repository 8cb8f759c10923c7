#pragma once

#include <string>

#include <rust_syntax/token.hpp>

namespace rust_syntax {

// Rust source text of the trees, which lexes back into the same trees. A line ends after a `;`
// and after a `}` at statement level (directly inside braces or at the top), before an item, an
// attribute or the end of the enclosing block; tokens are separated by one space where the
// text needs one, and after commas, around braces and around operators with an `=` and `->`.
// What no text can hold stays out of that promise: a `None` group prints its contents without
// delimiters, a joint `/` before `/` or `*` prints with a space, as would start a comment
// otherwise, and a joint character before anything but punctuation, or a lone `'`, prints as
// it stands.
std::string print(TokenStreamView trees);

}  // namespace rust_syntax
