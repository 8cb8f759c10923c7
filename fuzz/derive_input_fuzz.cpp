// The reader of a derive input on arbitrary token text: every text that lexes ends in a derive
// input or in an error with a message, never in a crash, a hang or unbounded memory. Of a derive
// input, each attribute has the form that its tokens say, and the generics split for an
// implementation header print as text that lexes back into the same trees.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <rust_syntax/derive_input.hpp>
#include <rust_syntax/lexer.hpp>
#include <rust_syntax/printer.hpp>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void check_lexes_back(rust_syntax::TokenStreamView trees) {
    auto again = rust_syntax::lex(rust_syntax::print(trees));
    check(again.is_ok() && again.value() == trees);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto tokens = rust_syntax::lex(std::string_view(reinterpret_cast<const char*>(data), size));
    // Texts that are no tokens are the lexer's target; keeping them out of the corpus keeps it
    // to token texts.
    if (tokens.is_err()) return -1;
    auto read = rust_syntax::read_derive_input(tokens.value());
    if (read.is_err()) {
        check(!read.error().message.empty());
        return 0;
    }
    const rust_syntax::DeriveInput& item = read.value();
    check(item.ident.is_ident());
    for (const rust_syntax::Attribute& attribute : item.attributes) {
        check(!attribute.path.segments.empty());
        check(attribute.form != rust_syntax::AttrForm::Path || attribute.tokens.empty());
        check(attribute.form != rust_syntax::AttrForm::List || attribute.tokens.size() == 1);
        check(attribute.form == rust_syntax::AttrForm::NameValue || !attribute.string_value);
    }
    const rust_syntax::SplitGenerics split = rust_syntax::split_for_impl(item.generics);
    check(split.impl_generics.empty() == item.generics.params.empty());
    check_lexes_back(split.impl_generics);
    check_lexes_back(split.type_generics);
    check_lexes_back(split.where_clause);
    return 0;
}
