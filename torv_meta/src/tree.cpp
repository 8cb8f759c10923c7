/*
 * Appends a text to a string in double quotes, with quotes, backslashes and ASCII control
 * characters escaped; what `out` already holds is kept.
 */
#include <torv_meta/tree.hpp>

#include <cstdio>

namespace torv_meta::tree {

void append_quoted(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default: {
                // A plain `char` may be signed, which would make the bytes of multi-byte UTF-8
                // characters negative and escape them as control characters.
                const auto byte = static_cast<unsigned char>(c);
                if (byte < 0x20 || byte == 0x7F) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u{%x}", static_cast<unsigned>(byte));
                    out += escape;
                } else {
                    out += c;
                }
            }
        }
    }
    out += '"';
}

}  // namespace torv_meta::tree
