// The grammar-language parser on arbitrary bytes: every input ends in pairs or in one error,
// whose report renders; pairs stay within the input and nest properly; and the parses on a
// lean state, with its shortcuts and without, end where the one that records every attempt
// does, with the same tokens.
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

// Whether the parses on `a` and `b` ended in the same place with the same tokens.
template <class A, class B>
void check_same_end(const A& a, const B& b) {
    check(a.position().pos() == b.position().pos());
    const auto& x = a.queue();
    const auto& y = b.queue();
    check(x.size() == y.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        check(x[i].is_start() == y[i].is_start() && x[i].pair_index == y[i].pair_index &&
              x[i].pos == y[i].pos && (x[i].is_start() || x[i].rule == y[i].rule));
    }
}

// The rule functions of the parser on states of their own: lean, lean taking no shortcut, and
// recording every attempt.
void check_shortcuts(std::string_view input) {
    using torv_meta::parser::grammar::rules::LeanState;
    using torv_meta::parser::grammar::rules::PlainState;
    using torv_meta::parser::grammar::rules::State;
    LeanState lean(input);
    PlainState plain(input);
    State recorded(input, torv::ParseSettings{}, torv::Attempts::Recorded);
    namespace visible = torv_meta::parser::grammar::rules::visible;
    const bool matched = visible::grammar_rules(recorded);
    check(visible::grammar_rules(lean) == matched && visible::grammar_rules(plain) == matched);
    check_same_end(lean, recorded);
    check_same_end(plain, recorded);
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
