/*
 * Tests the reader that turns the tokens of a struct, enum or union into a DeriveInput, and the
 * splitting of its generics for an implementation. For most cases read() takes a text through the
 * lexer and the reader, then renders either the item or the error as one line, so that a table of
 * strings can state what is expected. The body of an item is not rendered, so these tests show
 * only that it was accepted.
 */
#include <gtest/gtest.h>

#include <string>

#include <rust_syntax/debug_str.hpp>
#include <rust_syntax/derive_input.hpp>
#include <rust_syntax/lexer.hpp>

namespace rust_syntax {
namespace {

TokenStream tokens(const char* text) { return lex(text).value(); }

// A path such as `::a::b` keeps its leading colons; a raw segment keeps its `r#` because the
// segment's debug form is used.
std::string describe(const AttrPath& path) {
    std::string out = path.leading_colon ? "::" : "";
    for (std::size_t i = 0; i < path.segments.size(); ++i) out += (i > 0 ? "::" : "") + path.segments[i].debug();
    return out;
}

// A derive input in one line: attributes (`str "value"` for a plain string, `expr ...` for any
// other expression, `list ...` for a list), visibility, kind, name, parameters, where clause.
std::string describe(const DeriveInput& input) {
    std::string out;
    for (const Attribute& attribute : input.attributes) {
        out += "#[" + describe(attribute.path);
        // An attribute that is only a path adds nothing after it, so `#[non_exhaustive]` comes out
        // unchanged.
        if (attribute.form == AttrForm::List) out += " list " + attribute.tokens.debug();
        if (attribute.form == AttrForm::NameValue) {
            // string_value is set only for one plain or raw string without a suffix. `b"bytes"`,
            // `"s"suffix` and `"x" "y"` therefore show up as `expr` with their tokens.
            out += attribute.string_value ? " str " + debug_str(*attribute.string_value) : " expr " + attribute.tokens.debug();
        }
        out += "] ";
    }
    if (input.visibility.kind != VisibilityKind::Inherited) out += input.visibility.tokens.debug() + " ";
    out += input.kind == ItemKind::Struct ? "struct " : input.kind == ItemKind::Enum ? "enum " : "union ";
    out += input.ident.debug();
    // Empty angle brackets leave no parameters, so `struct S<>` is rendered just like `struct S`.
    if (!input.generics.params.empty()) {
        out += " <";
        for (const GenericParam& param : input.generics.params) {
            out += param.kind == GenericParamKind::Lifetime ? " lifetime " : param.kind == GenericParamKind::Type ? " type " : " const ";
            if (!param.attributes.empty()) out += param.attributes.debug() + " ";
            out += param.ident.debug();
            // Bounds and defaults are printed only when they hold tokens: `U: ,` is rendered as
            // `type U`.
            if (!param.bounds.empty()) out += ": " + param.bounds.debug();
            if (!param.default_value.empty()) out += " = " + param.default_value.debug();
        }
        out += " >";
    }
    if (input.generics.where_clause) out += " where " + input.generics.where_clause->debug();
    return out;
}

// The text has to lex, as the lexer's result is unwrapped; only errors of the reader come back as
// text.
std::string read(const char* text) {
    auto input = read_derive_input(tokens(text));
    return input.is_ok() ? describe(input.value()) : input.error().debug();
}

// Shared by two tests: `read` is the rendered item in the first and the bare error message in the
// second.
struct Case {
    const char* item;
    const char* read;
};

TEST(DeriveInput, Items) {
    // Several items probe where a part ends. The `>>` in `Vec<Vec<u8>>` closes two brackets, the
    // `>` of `->` closes none, and the braces in `{ 1 + 2 }` or `X<{ 1 }>` are not the item's
    // body. `union` is a keyword only where a name follows, so `struct union;` is a struct of that
    // name. A tuple struct has its where clause after the fields.
    const Case cases[] = {
        {"struct Unit;", "struct Unit"},
        {"pub struct Tuple(u8, pub String);", "pub struct Tuple"},
        {"pub(crate) struct Braced { a: u8, pub(super) b: Vec<u8> }", "pub (crate) struct Braced"},
        {"pub(in crate::a) enum E { A, B(u8), C { x: u8 } = 3 }", "pub (in crate :: a) enum E"},
        {"pub(self) union U { a: u8, b: u16 }", "pub (self) union U"},
        {"struct r#type;", "struct r#type"},
        {"struct union;", "struct union"},
        {"struct S<'a, 'b: 'a + 'c, T: Clone + ?Sized = u8, const N: usize = 3> { x: &'a T }",
         "struct S < lifetime a lifetime b: 'a + 'c type T: Clone + ? Sized = u8 const N: usize = 3 >"},
        {"struct S<T = Vec<Vec<u8>>, F: Fn(u8) -> Option<u8>, I: Iterator<Item = u8>, const M: u8 = { 1 + 2 }>;",
         "struct S < type T = Vec < Vec < u8 >> type F: Fn (u8) -> Option < u8 > type I: Iterator < Item = u8 > "
         "const M: u8 = {1 + 2} >"},
        {"struct S<#[cfg(x)] T, U: , >(T, U) where T: Copy, U: Fn() -> u8;",
         "struct S < type # [cfg (x)] T type U > where T : Copy , U : Fn () -> u8"},
        {"struct S<> where [u8; 2]: Sized;", "struct S where [u8 ; 2] : Sized"},
        {"enum E<T> where T: X<{ 1 }> {}", "enum E < type T > where T : X < {1} >"},
        {"/// The parser.\n#[derive(Parser)]\n#[grammar = \"a.torv\"]\nstruct P;",
         "#[doc str \" The parser.\"] #[derive list (Parser)] #[grammar str \"a.torv\"] struct P"},
        {R"(#[grammar_inline = r#"a = { "x" }"#] #[non_exhaustive] #[a::b] #[::lead] #[w{a}] #[v[b]] struct S;)",
         R"(#[grammar_inline str "a = { \"x\" }"] #[non_exhaustive] #[a::b] #[::lead] #[w list {a}] #[v list [b]] struct S)"},
        {R"(#[a = 1 + 2] #[b = b"bytes"] #[c = "s"suffix] #[d = 'c'] #[e = "x" "y"] #[f = -1] struct S;)",
         R"(#[a expr 1 + 2] #[b expr b"bytes"] #[c expr "s"suffix] #[d expr 'c'] #[e expr "x" "y"] #[f expr - 1] struct S)"},
    };
    for (const Case& c : cases) EXPECT_EQ(read(c.item), c.read) << c.item;
}

TEST(DeriveInput, TextsThatAreNoDeriveInput) {
    // Each message names the first thing that is missing. `pub union;` fails as having no item
    // keyword, since no name follows `union`, and `r#struct` is an identifier rather than the
    // keyword. `#[a == b]` is refused because the first `=` belongs to a longer operator.
    const Case cases[] = {
        {"", "expected `struct`, `enum` or `union`"},
        {"fn f() {}", "expected `struct`, `enum` or `union`"},
        {"pub union;", "expected `struct`, `enum` or `union`"},
        {"r#struct S;", "expected `struct`, `enum` or `union`"},
        {"struct;", "expected identifier"},
        {"struct fn {}", "expected identifier"},
        {"struct S", "expected the struct's body: `{`, `(` or `;`"},
        {"struct S(u8)", "expected `;` after the tuple struct's fields"},
        {"enum E;", "expected the enum's body: `{`"},
        {"union U(u8);", "expected the union's body: `{`"},
        {"struct S {} impl S {}", "unexpected tokens after the item"},
        {"#![inner] struct S;", "an inner attribute is not permitted in this context"},
        {"# struct S;", "expected `[` after `#`"},
        {"#[] struct S;", "expected an attribute path"},
        {"#[a::] struct S;", "expected an attribute path"},
        {"#[a b] struct S;", "expected `=` or a delimited list after the attribute path"},
        {"#[a(b) c] struct S;", "expected `=` or a delimited list after the attribute path"},
        {"#[a == b] struct S;", "expected `=` or a delimited list after the attribute path"},
        {"#[a =] struct S;", "expected an expression after `=`"},
        {"pub(x) struct S;", "expected `crate`, `self`, `super` or `in` and a path in the visibility"},
        {"pub(in) struct S;", "expected `crate`, `self`, `super` or `in` and a path in the visibility"},
        {"struct S<T;", "expected `,` or `>` after a generic parameter"},
        {"struct S<T", "expected `,` or `>` after a generic parameter"},
        {"struct S<", "expected `>` to close the generic parameters"},
        {"struct S<1>;", "expected a generic parameter"},
        {"struct S<'a + 'b>;", "expected `,` or `>` after a generic parameter"},
        {"struct S<const N>;", "expected `:` and the type of the const parameter"},
        {"struct S<T = >;", "expected a default after `=`"},
        {"struct S<#x T>;", "expected `[` after `#`"},
    };
    for (const Case& c : cases) {
        // The table holds bare messages and the debug wrapper is added here. This works because
        // none of them contains a character that the debug form escapes.
        EXPECT_EQ(read(c.item), "Error(\"" + std::string(c.read) + "\")") << c.item;
    }
    // The escaping that the table cannot show: quotes and a line feed inside a message.
    EXPECT_EQ(ReaderError{"say \"hi\"\n"}.debug(), R"(Error("say \"hi\"\n"))");
}

// is_ident() must match the plain path alone: a raw identifier, leading colons or a second segment
// each make it a different path.
TEST(DeriveInput, PathsAreIdentifiersOnlyWhenPlain) {
    const auto input = read_derive_input(tokens("#[grammar] #[r#grammar] #[::grammar] #[grammar::x] struct S;")).value();
    ASSERT_EQ(input.attributes.size(), 4u);
    EXPECT_TRUE(input.attributes[0].path.is_ident("grammar"));
    // Starts at 1 because the attribute at index 0 is the one that matches.
    for (std::size_t i = 1; i < 4; ++i) EXPECT_FALSE(input.attributes[i].path.is_ident("grammar")) << i;
}

// The first part, for use after `impl`, keeps attributes and bounds but drops defaults; the
// second, for use after the type's name, keeps just the names. So `const N: usize = 3` becomes
// `const N: usize` in one and `N` in the other.
TEST(DeriveInput, GenericsSplitForAnImplementation) {
    struct Split {
        const char* item;
        const char* impl_generics;
        const char* type_generics;
        const char* where_clause;
    };
    // No parameters give empty streams rather than `<>`, and a `where` with nothing after it gives
    // an empty clause. Parameters stay in the order written, even a type before a lifetime. The
    // clause `where .` shows that its tokens are passed on without being read as bounds.
    const Split cases[] = {
        {"struct S;", "", "", ""},
        {"struct S<'a, 'b: 'a, T: Clone + ?Sized = u8, const N: usize = 3> where T: Copy {}",
         "<'a, 'b: 'a, T: Clone + ?Sized, const N: usize>", "<'a, 'b, T, N>", "where T: Copy"},
        {"struct S<#[a] T, #[b] 'x>(T);", "<#[a] T,#[b] 'x>", "<T, 'x>", ""},
        {"enum E<r#T> where {}", "<r#T>", "<r#T>", ""},
        // The clause's last comma was joint with the `;`; the split clause ends alone.
        {"struct S<T>(T) where T: Copy,;", "<T>", "<T>", "where T: Copy,"},
        {"struct S where .;", "", "", "where ."},
    };
    for (const Split& c : cases) {
        const auto input = read_derive_input(tokens(c.item)).value();
        const SplitGenerics split = split_for_impl(input.generics);
        // The expected side is lexed too, so the comparison is between trees and the layout of the
        // table's text does not matter by itself.
        EXPECT_EQ(split.impl_generics, tokens(c.impl_generics)) << c.item;
        EXPECT_EQ(split.type_generics, tokens(c.type_generics)) << c.item;
        EXPECT_EQ(split.where_clause, tokens(c.where_clause)) << c.item;
    }
}

}  // namespace
}  // namespace rust_syntax
