#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <rust_syntax/derive_input.hpp>
#include <rust_syntax/lexer.hpp>
#include <rust_syntax/printer.hpp>
#include <torv_generator/docs.hpp>
#include <torv_generator/generator.hpp>
#include <torv_meta/front_end.hpp>

// Generated code compared with Rust source text as token trees, and the front end's output
// for a grammar text.
namespace torv_generator::testing {

using rust_syntax::TokenStream;
using rust_syntax::TokenStreamView;

inline TokenStream rust(std::string_view text) {
    auto tokens = rust_syntax::lex(text);
    if (tokens.is_err()) throw std::runtime_error("expected code does not lex: " + tokens.error().to_string());
    return std::move(tokens).value();
}

// `code` holds the trees of `expected`; spacing does not matter.
inline ::testing::AssertionResult same_code(TokenStreamView code, std::string_view expected) {
    const TokenStream wanted = rust(expected);
    if (code == wanted.view()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "generated:\n"
                                         << rust_syntax::print(code) << "\nexpected:\n"
                                         << rust_syntax::print(wanted);
}

// What the derive hands to `generate` for a grammar text; the names borrow the text.
struct CheckedGrammar {
    std::vector<generator::OptimizedRule> rules;
    std::vector<std::string_view> used_builtins;
    docs::DocComment doc;
};

inline CheckedGrammar check(std::string_view grammar) {
    auto checked = torv_meta::front_end(grammar);
    if (checked.is_err()) throw std::runtime_error(checked.error().message());
    torv_meta::CheckedGrammar value = std::move(checked).value();
    return {std::move(value.rules), std::move(value.used_builtins), docs::consume(value.pairs)};
}

// The derive's name and generics for the item `item` (Rust source of a struct).
inline parse_derive::ParsedDerive derive_of(std::string_view item, bool non_exhaustive = false) {
    rust_syntax::DeriveInput input = rust_syntax::read_derive_input(rust(item)).value();
    return {std::move(input.ident), std::move(input.generics), non_exhaustive};
}

// The whole output for `struct P;` and a grammar text, without the grammar-file constant.
inline TokenStream generated(std::string_view grammar, parse_derive::ParsedDerive derive = derive_of("struct P;")) {
    CheckedGrammar checked = check(grammar);
    return generator::generate(std::move(derive), {}, std::move(checked.rules), checked.used_builtins, checked.doc,
                               false);
}

// The names of the functions that `code` defines, in order, at any depth.
inline void collect_functions(TokenStreamView code, std::vector<std::string>& names) {
    bool after_fn = false;
    for (const rust_syntax::TokenTreeView tree : code) {
        if (after_fn && tree.is_ident()) names.emplace_back(tree.text());
        after_fn = tree.is_ident() && tree.text() == "fn";
        if (tree.is_group()) collect_functions(tree.stream(), names);
    }
}

inline std::vector<std::string> function_names(TokenStreamView code) {
    std::vector<std::string> names;
    collect_functions(code, names);
    return names;
}

}  // namespace torv_generator::testing
