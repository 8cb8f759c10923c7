#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <rust_syntax/derive_input.hpp>
#include <rust_syntax/token.hpp>

// What a derive keeps of its input: the item's name and generics, whether it is marked
// non-exhaustive, and the grammar sources that its attributes name.
namespace torv_generator::parse_derive {

// One grammar source, from a `grammar` attribute (File: the path as written, not yet
// resolved) or a `grammar_inline` attribute (Inline: the grammar text).
struct GrammarSource {
    enum class Kind : std::uint8_t { File, Inline };
    Kind kind;
    std::string value;

    friend bool operator==(const GrammarSource&, const GrammarSource&) = default;
};

struct ParsedDerive {
    rust_syntax::TokenTree name;  // the item's identifier, raw or not
    rust_syntax::Generics generics;
    bool non_exhaustive;  // some attribute has the path `non_exhaustive`
};

// The parsed derive and, in attribute order, one source for each attribute whose path is
// exactly `grammar` or `grammar_inline`. Fails (torv::Panic) when there is none, or with the
// failure of the first attribute that `get_attribute` refuses.
std::pair<ParsedDerive, std::vector<GrammarSource>> parse_derive(rust_syntax::DeriveInput input);

// The source of a `grammar` or `grammar_inline` attribute. Fails with
// "grammar attribute must be of the form `grammar = "..."`" for a bare path or a list, and with
// "grammar attribute must be a string" for a value that is not a plain string literal.
GrammarSource get_attribute(const rust_syntax::Attribute& attribute);

}  // namespace torv_generator::parse_derive
