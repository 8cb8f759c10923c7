/*
 * Gets the value of a plain or raw string literal by cutting off its suffix, quotes and hashes and
 * having detail::read_body decode what is left.
 */
#include <rust_syntax/literal.hpp>

#include <string_view>

#include <torv/panic.hpp>

#include "unescape.hpp"

namespace rust_syntax {

torv::Result<std::string, std::string> string_literal_value(TokenTreeView literal) {
    if (!literal.is_literal() ||
        (literal.literal_kind() != LiteralKind::Str && literal.literal_kind() != LiteralKind::RawStr)) {
        return torv::Err(std::string("expected a string literal"));
    }
    const std::string_view text = literal.text().substr(0, literal.text().size() - literal.suffix().size());
    const bool raw = literal.literal_kind() == LiteralKind::RawStr;
    // For r##"ab"## the quote is at 3, so hashes is 2 and body is 4; 9 - 4 - 1 - 2 leaves the 2
    // characters ab.
    const std::size_t hashes = raw ? text.find('"') - 1 : 0;
    const std::size_t body = (raw ? 2 : 1) + hashes;
    std::string value;
    if (auto error = detail::read_body(text.substr(body, text.size() - body - 1 - hashes),
                                       raw ? detail::Quoted::RawStr : detail::Quoted::Str, &value)) {
        torv::unreachable("a string literal that does not lex: " + error->message);
    }
    return torv::Ok(std::move(value));
}

}  // namespace rust_syntax
