/*
 * Runs an item through lexing, derivation and printing behind a C interface, where bad input and
 * anything thrown both become a failed output, since no exception may reach a C caller.
 */
#include <torv_derive/torv_derive.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include <rust_syntax/lexer.hpp>
#include <rust_syntax/printer.hpp>
#include <torv_generator/lib.hpp>

#include "output.hpp"

extern "C" torv_derive_output torv_derive(const char* item, size_t item_length, int include_grammar) {
    using c_entry::output;
    try {
        // A null pointer of length zero passes on as the empty item.
        if (item == nullptr && item_length > 0) return output(true, "the item is a null pointer with a length");
        auto tokens = rust_syntax::lex(std::string_view(item, item_length));
        if (tokens.is_err()) return output(true, "the item is not Rust source text: ", tokens.error().to_string());
        const rust_syntax::TokenStream code = torv_generator::derive_parser(tokens.value(), include_grammar != 0);
        return output(false, rust_syntax::print(code));
    } catch (...) {
        return c_entry::current_failure();
    }
}

// The member failed keeps its value; only the text and its length are cleared.
extern "C" void torv_derive_free(torv_derive_output* output) {
    if (output == nullptr) return;
    std::free(output->text);
    output->text = nullptr;
    output->length = 0;
}
