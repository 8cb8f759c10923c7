#pragma once

#include <cstdint>
#include <string_view>

#include <torv/error.hpp>
#include <torv/iterators/pairs.hpp>
#include <torv/parser_state.hpp>
#include <torv/result.hpp>

// The parser of the grammar language: one function per rule of its own grammar
// (torv_meta/grammar/torv.torv), run on the parsing runtime.
namespace torv_meta::parser::grammar {

enum class Rule : std::uint8_t {
    EOI,
    grammar_rules,
    grammar_rule,
    assignment_operator,
    opening_brace,
    closing_brace,
    opening_paren,
    closing_paren,
    opening_brack,
    closing_brack,
    modifier,
    silent_modifier,
    atomic_modifier,
    compound_atomic_modifier,
    non_atomic_modifier,
    tag_id,
    node_tag,
    expression,
    term,
    node,
    terminal,
    prefix_operator,
    infix_operator,
    postfix_operator,
    positive_predicate_operator,
    negative_predicate_operator,
    sequence_operator,
    choice_operator,
    optional_operator,
    repeat_operator,
    repeat_once_operator,
    repeat_exact,
    repeat_min,
    repeat_max,
    repeat_min_max,
    number,
    integer,
    comma,
    _push,
    _push_literal,
    peek_slice,
    identifier,
    alpha,
    alpha_num,
    string,
    insensitive_string,
    range,
    character,
    inner_str,
    inner_chr,
    escape,
    code,
    unicode,
    hex_digit,
    quote,
    single_quote,
    range_operator,
    newline,
    WHITESPACE,
    line_comment,
    block_comment,
    COMMENT,
    space,
    grammar_doc,
    line_doc,
    inner_doc,
};

inline constexpr std::size_t rule_count = static_cast<std::size_t>(Rule::inner_doc) + 1;

// The variant's name as declared.
std::string_view rule_name(Rule rule) noexcept;

// How deep expressions (parentheses, PUSH) and block comments may nest; each level costs
// stack in this parser and in the later stages that walk the rule trees. Under the address
// sanitizer a level of PUSH takes about 2 KiB of this parser's stack and about 6 KiB of the
// rule reader's, so the deepest text accepted stays far inside the usual 8 MiB; real grammars
// nest a few levels. A text nested deeper fails with a located error at the first level beyond.
inline constexpr std::size_t max_nesting_depth = 256;

class TorvParser {
public:
    static torv::Result<torv::Pairs<Rule>, torv::Error<Rule>> parse(Rule rule,
                                                                    std::string_view input);
};

namespace rules {

// Every rule function runs on either state, and the library holds both forms of each.
using State = torv::ParserState<Rule>;
using LeanState = torv::LeanParserState<Rule>;

namespace hidden {
template <class State>
bool skip(State& state);
}  // namespace hidden

namespace visible {
template <class State>
bool grammar_rules(State& state);
template <class State>
bool grammar_rule(State& state);
template <class State>
bool assignment_operator(State& state);
template <class State>
bool opening_brace(State& state);
template <class State>
bool closing_brace(State& state);
template <class State>
bool opening_paren(State& state);
template <class State>
bool closing_paren(State& state);
template <class State>
bool opening_brack(State& state);
template <class State>
bool closing_brack(State& state);
template <class State>
bool modifier(State& state);
template <class State>
bool silent_modifier(State& state);
template <class State>
bool atomic_modifier(State& state);
template <class State>
bool compound_atomic_modifier(State& state);
template <class State>
bool non_atomic_modifier(State& state);
template <class State>
bool tag_id(State& state);
template <class State>
bool node_tag(State& state);
template <class State>
bool expression(State& state);
template <class State>
bool term(State& state);
template <class State>
bool node(State& state);
template <class State>
bool terminal(State& state);
template <class State>
bool prefix_operator(State& state);
template <class State>
bool infix_operator(State& state);
template <class State>
bool postfix_operator(State& state);
template <class State>
bool positive_predicate_operator(State& state);
template <class State>
bool negative_predicate_operator(State& state);
template <class State>
bool sequence_operator(State& state);
template <class State>
bool choice_operator(State& state);
template <class State>
bool optional_operator(State& state);
template <class State>
bool repeat_operator(State& state);
template <class State>
bool repeat_once_operator(State& state);
template <class State>
bool repeat_exact(State& state);
template <class State>
bool repeat_min(State& state);
template <class State>
bool repeat_max(State& state);
template <class State>
bool repeat_min_max(State& state);
template <class State>
bool number(State& state);
template <class State>
bool integer(State& state);
template <class State>
bool comma(State& state);
template <class State>
bool _push(State& state);
template <class State>
bool _push_literal(State& state);
template <class State>
bool peek_slice(State& state);
template <class State>
bool identifier(State& state);
template <class State>
bool alpha(State& state);
template <class State>
bool alpha_num(State& state);
template <class State>
bool string(State& state);
template <class State>
bool insensitive_string(State& state);
template <class State>
bool range(State& state);
template <class State>
bool character(State& state);
template <class State>
bool inner_str(State& state);
template <class State>
bool inner_chr(State& state);
template <class State>
bool escape(State& state);
template <class State>
bool code(State& state);
template <class State>
bool unicode(State& state);
template <class State>
bool hex_digit(State& state);
template <class State>
bool quote(State& state);
template <class State>
bool single_quote(State& state);
template <class State>
bool range_operator(State& state);
template <class State>
bool newline(State& state);
template <class State>
bool WHITESPACE(State& state);
template <class State>
bool line_comment(State& state);
template <class State>
bool block_comment(State& state);
template <class State>
bool COMMENT(State& state);
template <class State>
bool space(State& state);
template <class State>
bool grammar_doc(State& state);
template <class State>
bool line_doc(State& state);
template <class State>
bool inner_doc(State& state);
template <class State>
bool ANY(State& state);
template <class State>
bool EOI(State& state);
template <class State>
bool SOI(State& state);
}  // namespace visible

}  // namespace rules

}  // namespace torv_meta::parser::grammar
