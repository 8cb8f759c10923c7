// The grammar-language parser on arbitrary bytes: every input ends in pairs or in one error,
// whose report renders; pairs stay within the input and nest properly; and the parse on a
// lean state, with its shortcuts, ends where the one that records every attempt does, with
// the same tokens.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <torv/parser_state.hpp>
#include <torv_meta/parser.hpp>
#include <torv_meta/parser/grammar.hpp>

#include "parser/grammar_rules.hpp"

namespace {

using torv_meta::parser::grammar::Rule;
using torv_meta::parser::grammar::TorvParser;

void check(bool condition) {
    if (!condition) std::abort();
}

// The rule functions of the parser on a state of their own, lean and recording every attempt.
void check_shortcuts(std::string_view input) {
    using torv_meta::parser::grammar::rules::LeanState;
    using torv_meta::parser::grammar::rules::State;
    LeanState lean(input);
    State recorded(input, torv::ParseSettings{}, torv::Attempts::Recorded);
    namespace visible = torv_meta::parser::grammar::rules::visible;
    check(visible::grammar_rules(lean) == visible::grammar_rules(recorded));
    check(lean.position().pos() == recorded.position().pos());
    const auto& a = lean.queue();
    const auto& b = recorded.queue();
    check(a.size() == b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        check(a[i].is_start() == b[i].is_start() && a[i].pair_index == b[i].pair_index &&
              a[i].pos == b[i].pos && (a[i].is_start() || a[i].rule == b[i].rule));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    check_shortcuts(input);
    auto result = TorvParser::parse(Rule::grammar_rules, input);
    if (result.is_err()) {
        const auto renamed = std::move(result).error().renamed_rules(torv_meta::parser::rename_meta_rule);
        check(!renamed.format().empty());
        return 0;
    }
    std::size_t previous_start = 0;
    for (const auto& pair : std::move(result).value().flatten()) {
        const torv::Span span = pair.as_span();
        check(span.start() <= span.end() && span.end() <= input.size());
        check(span.start() >= previous_start);
        previous_start = span.start();
        check(!pair.to_string().empty());
    }
    return 0;
}
