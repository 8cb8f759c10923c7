#pragma once

#include <string_view>

#include <torv_derive/torv_derive.h>

namespace c_entry {

// An output holding a copy of `text` and then `more`, with a NUL after them. Never throws: when
// no memory is left for the copy, the text is null and the output failed.
torv_derive_output output(bool failed, std::string_view text, std::string_view more = {}) noexcept;

// The failed output for the exception being handled: a torv::Panic gives its message as it
// stands; any other std::exception "internal error: " and its what(); anything else
// "internal error: unknown exception".
torv_derive_output current_failure() noexcept;

}  // namespace c_entry
