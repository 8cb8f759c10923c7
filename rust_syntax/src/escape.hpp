#pragma once

#include <optional>
#include <string>
#include <string_view>

// Characters written as Rust escapes them in a quoted literal or a debug form.
namespace rust_syntax::detail {

// Appends `ch`, escaped for a literal delimited by `quote` (`"` or `'`): the quote, `\`, line
// feed, carriage return, tab and NUL by their short escapes, other control characters (C0, DEL
// and C1) as `\u{..}` in lower-case hexadecimal, everything else as its UTF-8 bytes.
void append_escaped(std::string& out, char32_t ch, char quote);

// The source of the string literal `"..."` whose value is `text`, each character written as
// `append_escaped` writes it; nothing when `text` is not valid UTF-8.
std::optional<std::string> quoted_string(std::string_view text);

}  // namespace rust_syntax::detail
