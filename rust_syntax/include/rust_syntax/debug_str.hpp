#pragma once

#include <string>
#include <string_view>

namespace rust_syntax {

// A text as Rust's Debug writes a string: in double quotes; `"`, `\`, line feed, carriage
// return, tab and NUL as `\"`, `\\`, `\n`, `\r`, `\t`, `\0`; other control characters as
// `\u{7f}`; every other character as it stands. A byte that is not part of valid UTF-8 is
// written `\xFF`, as the debug form of an operating-system string has it.
std::string debug_str(std::string_view text);

}  // namespace rust_syntax
