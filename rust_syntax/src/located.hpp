#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <rust_syntax/lexer.hpp>
#include <torv/utf8.hpp>

namespace rust_syntax::detail {

// The error `message` at a byte offset of `text`, with its 1-based line and column (columns
// count characters).
inline LexError located(std::string_view text, std::size_t offset, std::string message) {
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t at = 0; at < offset; ++at) {
        if (text[at] == '\n') {
            ++line;
            column = 1;
        } else {
            column += !torv::utf8::is_continuation(static_cast<unsigned char>(text[at]));
        }
    }
    return LexError{line, column, std::move(message)};
}

}  // namespace rust_syntax::detail
