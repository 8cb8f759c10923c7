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

using State = torv::ParserState<Rule>;

namespace hidden {
bool skip(State& state);
}  // namespace hidden

namespace visible {
bool grammar_rules(State& state);
bool grammar_rule(State& state);
bool assignment_operator(State& state);
bool opening_brace(State& state);
bool closing_brace(State& state);
bool opening_paren(State& state);
bool closing_paren(State& state);
bool opening_brack(State& state);
bool closing_brack(State& state);
bool modifier(State& state);
bool silent_modifier(State& state);
bool atomic_modifier(State& state);
bool compound_atomic_modifier(State& state);
bool non_atomic_modifier(State& state);
bool tag_id(State& state);
bool node_tag(State& state);
bool expression(State& state);
bool term(State& state);
bool node(State& state);
bool terminal(State& state);
bool prefix_operator(State& state);
bool infix_operator(State& state);
bool postfix_operator(State& state);
bool positive_predicate_operator(State& state);
bool negative_predicate_operator(State& state);
bool sequence_operator(State& state);
bool choice_operator(State& state);
bool optional_operator(State& state);
bool repeat_operator(State& state);
bool repeat_once_operator(State& state);
bool repeat_exact(State& state);
bool repeat_min(State& state);
bool repeat_max(State& state);
bool repeat_min_max(State& state);
bool number(State& state);
bool integer(State& state);
bool comma(State& state);
bool _push(State& state);
bool _push_literal(State& state);
bool peek_slice(State& state);
bool identifier(State& state);
bool alpha(State& state);
bool alpha_num(State& state);
bool string(State& state);
bool insensitive_string(State& state);
bool range(State& state);
bool character(State& state);
bool inner_str(State& state);
bool inner_chr(State& state);
bool escape(State& state);
bool code(State& state);
bool unicode(State& state);
bool hex_digit(State& state);
bool quote(State& state);
bool single_quote(State& state);
bool range_operator(State& state);
bool newline(State& state);
bool WHITESPACE(State& state);
bool line_comment(State& state);
bool block_comment(State& state);
bool COMMENT(State& state);
bool space(State& state);
bool grammar_doc(State& state);
bool line_doc(State& state);
bool inner_doc(State& state);
bool ANY(State& state);
bool EOI(State& state);
bool SOI(State& state);
}  // namespace visible

}  // namespace rules

}  // namespace torv_meta::parser::grammar
