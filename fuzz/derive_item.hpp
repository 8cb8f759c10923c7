#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <rust_syntax/builders.hpp>
#include <rust_syntax/derive_input.hpp>
#include <rust_syntax/lexer.hpp>
#include <rust_syntax/printer.hpp>
#include <torv/panic.hpp>
#include <torv_generator/lib.hpp>

// The item that the derive targets hand to torv_generator::derive_parser, and the contract that
// they check of every outcome.
namespace derive_item {

inline void check(bool condition) {
    if (!condition) std::abort();
}

// How the item around the grammar is written.
struct ItemShape {
    std::uint8_t name = 0;  // P, r#type, Parser
    bool generics = false;  // <'a, T: Clone, const N: usize> with a where clause
    bool non_exhaustive = false;
    std::uint8_t kind = 0;  // struct, enum, union
    bool doc = false;       // a doc comment on the item
    std::size_t split = 0;  // the grammar in two attributes, the first ending at this byte (0: one)
    bool include_grammar = true;
};

// The grammar as the item's `grammar_inline` attributes hold it: in one or in two parts.
inline std::vector<std::string_view> grammar_parts(const ItemShape& shape, std::string_view grammar) {
    if (shape.split == 0) return {grammar};
    return {grammar.substr(0, shape.split), grammar.substr(shape.split)};
}

// The item's source text, with a `grammar_inline` attribute for each part of the grammar.
inline std::string item_text(const ItemShape& shape, std::string_view grammar) {
    std::string text = shape.doc ? "/// The parser.\n" : "";
    for (const std::string_view part : grammar_parts(shape, grammar)) {
        text += "#[grammar_inline = " + rust_syntax::print(rust_syntax::TokenStream(rust_syntax::string_literal(part))) +
                "]\n";
    }
    if (shape.non_exhaustive) text += "#[non_exhaustive]\n";
    static constexpr const char* kinds[] = {"struct", "enum", "union"};
    static constexpr const char* names[] = {"P", "r#type", "Parser"};
    text += std::string("pub ") + kinds[shape.kind % 3] + " " + names[shape.name % 3];
    if (shape.generics) text += "<'a, T: Clone + 'a, const N: usize> where T: Copy";
    static constexpr const char* bodies[] = {" { field: FIELD }\n", " { A(FIELD) }\n", " { a: FIELD }\n"};
    std::string body = bodies[shape.kind % 3];
    body.replace(body.find("FIELD"), 5, shape.generics ? "&'a [T; N]" : "u8");
    return text + body;
}

// The tokens of the item, whose reader must see the value of each `grammar_inline` attribute
// as the part of the grammar that it was written with.
inline rust_syntax::TokenStream item_tokens(const ItemShape& shape, std::string_view grammar) {
    auto tokens = rust_syntax::lex(item_text(shape, grammar));
    check(tokens.is_ok());
    auto item = rust_syntax::read_derive_input(tokens.value());
    check(item.is_ok());
    const std::vector<std::string_view> parts = grammar_parts(shape, grammar);
    std::size_t part = 0;
    for (const rust_syntax::Attribute& attribute : item.value().attributes) {
        if (!attribute.path.is_ident("grammar_inline")) continue;
        check(part < parts.size() && attribute.string_value && *attribute.string_value == parts[part++]);
    }
    check(part == parts.size());
    return std::move(tokens).value();
}

// The messages that the derive fails with: its own, for an item or a grammar that it refuses
// or a generated parser past its size bound. A violated invariant ("internal error: ...", a
// template without its value, a token that cannot be built) is none of them.
inline bool is_derive_message(std::string_view message) {
    static constexpr std::string_view whole[] = {
        "a grammar file needs to be provided with the #[grammar = \"PATH\"] or "
        "#[grammar_inline = \"GRAMMAR CONTENTS\"] attribute",
        "grammar attribute must be of the form `grammar = \"...\"`",
        "grammar attribute must be a string",
        "grammar attribute should point to a file",
        "incorrect string literal",
        "incorrect char literal",
        "non-Unicode path",
        "path contains invalid unicode",
    };
    static constexpr std::string_view starts[] = {
        "called `Result::unwrap()` on an `Err` value: Error(",
        "error opening ",
        "error parsing \n",
        "grammar error\n\n",
        "the code of rule `",
        "Unable to get current directory: ",
    };
    for (const std::string_view text : whole) {
        if (message == text) return true;
    }
    for (const std::string_view start : starts) {
        if (message.starts_with(start)) return true;
    }
    return message.starts_with('`') && message.ends_with("` cannot be a raw identifier");
}

// The derive on `item`: generated tokens whose printed text lexes back into the same tokens, or
// a torv::Panic with one of the derive's own messages.
inline void check_derive(rust_syntax::TokenStreamView item, bool include_grammar) {
    try {
        const rust_syntax::TokenStream code = torv_generator::derive_parser(item, include_grammar);
        auto lexed = rust_syntax::lex(rust_syntax::print(code));
        check(lexed.is_ok() && lexed.value() == code);
    } catch (const torv::Panic& panic) {
        check(is_derive_message(panic.what()));
    }
}

}  // namespace derive_item
