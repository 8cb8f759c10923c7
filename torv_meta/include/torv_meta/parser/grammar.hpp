#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <torv/error.hpp>
#include <torv/iterators/pairs.hpp>
#include <torv/result.hpp>

// The parser of the grammar language: one function per rule of its own grammar
// (torv_meta/grammar/torv.torv), run on the parsing runtime.
namespace torv_meta::parser::grammar {

// The rules of the grammar language, `EOI` first and then in the order of its grammar, each
// as X(name). The enumeration, the rule names and the parser's rule declarations and dispatch
// are all made from this one list.
#define TORV_META_GRAMMAR_RULES(X) \
    X(EOI)                         \
    X(grammar_rules)               \
    X(grammar_rule)                \
    X(assignment_operator)         \
    X(opening_brace)               \
    X(closing_brace)               \
    X(opening_paren)               \
    X(closing_paren)               \
    X(opening_brack)               \
    X(closing_brack)               \
    X(modifier)                    \
    X(silent_modifier)             \
    X(atomic_modifier)             \
    X(compound_atomic_modifier)    \
    X(non_atomic_modifier)         \
    X(tag_id)                      \
    X(node_tag)                    \
    X(expression)                  \
    X(term)                        \
    X(node)                        \
    X(terminal)                    \
    X(prefix_operator)             \
    X(infix_operator)              \
    X(postfix_operator)            \
    X(positive_predicate_operator) \
    X(negative_predicate_operator) \
    X(sequence_operator)           \
    X(choice_operator)             \
    X(optional_operator)           \
    X(repeat_operator)             \
    X(repeat_once_operator)        \
    X(repeat_exact)                \
    X(repeat_min)                  \
    X(repeat_max)                  \
    X(repeat_min_max)              \
    X(number)                      \
    X(integer)                     \
    X(comma)                       \
    X(_push)                       \
    X(_push_literal)               \
    X(peek_slice)                  \
    X(identifier)                  \
    X(alpha)                       \
    X(alpha_num)                   \
    X(string)                      \
    X(insensitive_string)          \
    X(range)                       \
    X(character)                   \
    X(inner_str)                   \
    X(inner_chr)                   \
    X(escape)                      \
    X(code)                        \
    X(unicode)                     \
    X(hex_digit)                   \
    X(quote)                       \
    X(single_quote)                \
    X(range_operator)              \
    X(newline)                     \
    X(WHITESPACE)                  \
    X(line_comment)                \
    X(block_comment)               \
    X(COMMENT)                     \
    X(space)                       \
    X(grammar_doc)                 \
    X(line_doc)                    \
    X(inner_doc)

#define TORV_META_RULE_ENUMERATOR(name) name,
enum class Rule : std::uint8_t { TORV_META_GRAMMAR_RULES(TORV_META_RULE_ENUMERATOR) };
#undef TORV_META_RULE_ENUMERATOR

#define TORV_META_ONE_MORE_RULE(name) +1
inline constexpr std::size_t rule_count = 0 TORV_META_GRAMMAR_RULES(TORV_META_ONE_MORE_RULE);
#undef TORV_META_ONE_MORE_RULE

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

}  // namespace torv_meta::parser::grammar
