// The Rust lexer and printer on arbitrary bytes: every input ends in a located error, whose line
// and column lie within the text and whose message is not empty, or in token trees whose printed
// text lexes back into the same trees; never in a crash, a hang or unbounded memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <rust_syntax/lexer.hpp>
#include <rust_syntax/printer.hpp>
#include <torv/utf8.hpp>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// Whether the 1-based line and column name a place of `text`: a character of one of its lines,
// or the end of a line.
bool is_place(std::string_view text, std::size_t line, std::size_t column) {
    std::size_t start = 0;
    for (std::size_t i = 1; i < line; ++i) {
        start = text.find('\n', start);
        if (start == std::string_view::npos) return false;
        ++start;
    }
    const std::string_view rest = text.substr(start);
    const std::string_view line_text = rest.substr(0, rest.find('\n'));
    std::size_t characters = 0;
    for (const char c : line_text) characters += !torv::utf8::is_continuation(static_cast<unsigned char>(c));
    return column >= 1 && column <= characters + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    auto lexed = rust_syntax::lex(input);
    if (lexed.is_err()) {
        const rust_syntax::LexError& error = lexed.error();
        check(!error.message.empty() && is_place(input, error.line, error.column));
        return 0;
    }
    const std::string printed = rust_syntax::print(lexed.value());
    auto again = rust_syntax::lex(printed);
    check(again.is_ok() && again.value() == lexed.value());
    return 0;
}
