#pragma once

#include <string>

namespace torv_generator {

// An operating-system error as Rust's Debug writes an io::Error that holds one:
// `Os { code: 2, kind: NotFound, message: "No such file or directory" }`.
std::string os_error_debug(int code);

}  // namespace torv_generator
