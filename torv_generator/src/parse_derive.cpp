/*
 * Splits a derive's item into what the generator needs. The name and generics are moved out, and
 * each grammar attribute, in written order, goes through `get_attribute` to become a file or
 * inline source. An item without grammar attributes, or with a malformed one, ends in a
 * `torv::Panic`.
 */
#include <torv_generator/parse_derive.hpp>

#include <torv/panic.hpp>

namespace torv_generator::parse_derive {

using rust_syntax::AttrForm;
using rust_syntax::Attribute;

std::pair<ParsedDerive, std::vector<GrammarSource>> parse_derive(rust_syntax::DeriveInput input) {
    ParsedDerive parsed{std::move(input.ident), std::move(input.generics), false};
    // Points into `input.attributes`, which stays untouched because only the name and generics
    // have been moved out of `input`.
    std::vector<const Attribute*> grammars;
    for (const Attribute& attribute : input.attributes) {
        if (attribute.path.is_ident("grammar") || attribute.path.is_ident("grammar_inline")) {
            grammars.push_back(&attribute);
        }
    }
    if (grammars.empty()) {
        throw torv::Panic(
            "a grammar file needs to be provided with the #[grammar = \"PATH\"] or "
            "#[grammar_inline = \"GRAMMAR CONTENTS\"] attribute");
    }
    std::vector<GrammarSource> sources;
    sources.reserve(grammars.size());
    for (const Attribute* attribute : grammars) sources.push_back(get_attribute(*attribute));
    for (const Attribute& attribute : input.attributes) {
        if (attribute.path.is_ident("non_exhaustive")) parsed.non_exhaustive = true;
    }
    return {std::move(parsed), std::move(sources)};
}

GrammarSource get_attribute(const Attribute& attribute) {
    if (attribute.form != AttrForm::NameValue) {
        throw torv::Panic("grammar attribute must be of the form `grammar = \"...\"`");
    }
    if (!attribute.string_value) throw torv::Panic("grammar attribute must be a string");
    // Every path other than `grammar` counts as inline, so callers must pass only the two grammar
    // attributes.
    const auto kind = attribute.path.is_ident("grammar") ? GrammarSource::Kind::File : GrammarSource::Kind::Inline;
    return GrammarSource{kind, *attribute.string_value};
}

}  // namespace torv_generator::parse_derive
