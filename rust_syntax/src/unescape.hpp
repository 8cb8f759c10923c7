#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The text between the quotes of a literal: its check and its value.
namespace rust_syntax::detail {

enum class Quoted : std::uint8_t { Str, ByteStr, CStr, Char, Byte, RawStr, RawByteStr, RawCStr };

struct BodyError {
    std::size_t offset;  // in the body
    std::string message;
};

// Checks the body of a literal of the given form and, when `value` is set, appends the value
// it stands for (escapes resolved, a line continuation dropped, a carriage return and line
// feed read as a line feed; bytes of byte and C strings as they are).
std::optional<BodyError> read_body(std::string_view body, Quoted form, std::string* value);

}  // namespace rust_syntax::detail
