#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <rust_syntax/token.hpp>
#include <torv/result.hpp>

// The reader of a derive input: the item that a derive is called with (a struct, an enum or a
// union with its outer attributes), read as far as a derive needs it.
namespace rust_syntax {

// A path as attributes write it: `name`, `a::b`, `::a::b`.
struct AttrPath {
    bool leading_colon = false;
    std::vector<TokenTree> segments;  // identifiers

    // The path is exactly the identifier `name`: one segment, not raw, no leading `::`.
    bool is_ident(std::string_view name) const;
};

enum class AttrForm : std::uint8_t {
    Path,       // #[name]
    List,       // #[name(...)], #[name[...]], #[name{...}]
    NameValue,  // #[name = expression]
};

// An outer attribute `#[...]`; doc comments come as `#[doc = r"..."]`.
struct Attribute {
    AttrPath path;
    AttrForm form = AttrForm::Path;
    // List: the group after the path; NameValue: the trees of the expression; Path: nothing.
    TokenStream tokens;
    // The value of a NameValue expression that is one plain string literal (`"..."` or `r"..."`,
    // without suffix); nothing for any other expression or form.
    std::optional<std::string> string_value;
};

enum class VisibilityKind : std::uint8_t {
    Inherited,   // nothing written
    Public,      // pub
    Restricted,  // pub(crate), pub(self), pub(super), pub(in path)
};

struct Visibility {
    VisibilityKind kind = VisibilityKind::Inherited;
    TokenStream tokens;  // as written
};

enum class ItemKind : std::uint8_t { Struct, Enum, Union };

enum class GenericParamKind : std::uint8_t { Lifetime, Type, Const };

// One generic parameter: `'a: 'b + 'c`, `T: Bound = Default`, `const N: usize = 3`.
struct GenericParam {
    GenericParamKind kind = GenericParamKind::Type;
    TokenStream attributes;  // its outer attributes, as written
    TokenTree ident;         // the name (of a lifetime: without its quote)
    // A lifetime's or type's bounds after `:` (empty when none), a const parameter's type.
    TokenStream bounds;
    TokenStream default_value;  // after `=`; empty when none
};

struct Generics {
    std::vector<GenericParam> params;
    // The predicates after `where`, as written, when the item has a where clause.
    std::optional<TokenStream> where_clause;
};

struct DeriveInput {
    std::vector<Attribute> attributes;  // in order
    Visibility visibility;
    ItemKind kind = ItemKind::Struct;
    TokenTree ident;  // the item's name, raw or not
    Generics generics;
};

// Why the trees are not a derive input.
struct ReaderError {
    std::string message;

    // As Rust's Debug writes an error holding the message: `Error("expected identifier")`.
    std::string debug() const;
    friend bool operator==(const ReaderError&, const ReaderError&) = default;
};

// Reads outer attributes, a visibility, `struct`, `enum` or `union`, the name, generics and a
// where clause, and the body as balanced trees, and requires that nothing follow the item.
torv::Result<DeriveInput, ReaderError> read_derive_input(TokenStreamView trees);

// The generics as an implementation header writes them, each empty when there is nothing to
// write: `impl IMPL_GENERICS Trait for Name TYPE_GENERICS WHERE_CLAUSE`.
struct SplitGenerics {
    TokenStream impl_generics;  // `<'a: 'b, T: Bound, const N: usize>`: bounds, no defaults
    TokenStream type_generics;  // `<'a, T, N>`
    TokenStream where_clause;   // `where T: Bound`, or nothing without predicates
};

SplitGenerics split_for_impl(const Generics& generics);

}  // namespace rust_syntax
