#pragma once

// The grammar language of torv written for PEGTL: the same 65 rules as torv_meta/grammar/torv.torv,
// with the implicit skip written out where torv's non-atomic rules run it, so that it accepts
// the same texts. `token_rule` selects the rules whose matches make tokens: exactly those that
// give pairs on the torv side. Where torv calls a pair-making rule from inside an atomic rule
// (and so makes no pair), the PEGTL version uses an unselected copy of it instead.

#include <tao/pegtl.hpp>
#include <tao/pegtl/contrib/parse_tree.hpp>

namespace peer::pegtl_meta {

namespace p = tao::pegtl;

// Implicit whitespace and comments.
struct newline : p::sor<p::one<'\n'>, p::string<'\r', '\n'>> {};
struct WHITESPACE : p::sor<p::one<' '>, p::one<'\t'>, newline> {};
struct line_comment
    : p::seq<p::string<'/', '/'>, p::not_at<p::one<'/', '!'>>, p::star<p::not_at<newline>, p::utf8::any>> {};
struct block_comment
    : p::seq<p::string<'/', '*'>,
             p::star<p::sor<block_comment, p::seq<p::not_at<p::string<'*', '/'>>, p::utf8::any>>>,
             p::string<'*', '/'>> {};
struct COMMENT : p::sor<block_comment, line_comment> {};
struct skip : p::seq<p::star<WHITESPACE>, p::star<COMMENT, p::star<WHITESPACE>>> {};

// A sequence of a non-atomic rule: the skip runs between its items.
template <class First, class... Rest>
struct nseq : p::seq<First, p::seq<skip, Rest>...> {};
// `e*` of a non-atomic rule: the skip runs before each later repetition and is undone with it.
template <class E>
struct nstar : p::opt<E, p::star<skip, E>> {};

struct assignment_operator : p::one<'='> {};
struct opening_brace : p::one<'{'> {};
struct closing_brace : p::one<'}'> {};
struct opening_paren : p::one<'('> {};
struct closing_paren : p::one<')'> {};
struct opening_brack : p::one<'['> {};
struct closing_brack : p::one<']'> {};
struct silent_modifier : p::one<'_'> {};
struct atomic_modifier : p::one<'@'> {};
struct compound_atomic_modifier : p::one<'$'> {};
struct non_atomic_modifier : p::one<'!'> {};
struct modifier : p::sor<silent_modifier, atomic_modifier, compound_atomic_modifier, non_atomic_modifier> {};

struct alpha : p::ranges<'a', 'z', 'A', 'Z'> {};
struct alpha_num : p::sor<alpha, p::range<'0', '9'>> {};
struct name_tail : p::star<p::sor<p::one<'_'>, alpha_num>> {};
struct tag_id : p::seq<p::one<'#'>, p::sor<p::one<'_'>, alpha>, name_tail> {};
struct node_tag : nseq<tag_id, assignment_operator> {};

struct positive_predicate_operator : p::one<'&'> {};
struct negative_predicate_operator : p::one<'!'> {};
struct sequence_operator : p::one<'~'> {};
struct choice_operator : p::one<'|'> {};
struct optional_operator : p::one<'?'> {};
struct repeat_operator : p::one<'*'> {};
struct repeat_once_operator : p::one<'+'> {};

struct digits : p::plus<p::range<'0', '9'>> {};
struct number : digits {};
struct comma : p::one<','> {};
struct repeat_exact : nseq<opening_brace, number, closing_brace> {};
struct repeat_min : nseq<opening_brace, number, comma, closing_brace> {};
struct repeat_max : nseq<opening_brace, comma, number, closing_brace> {};
struct repeat_min_max : nseq<opening_brace, number, comma, number, closing_brace> {};
// `number` inside the atomic `integer` makes no pair: the unselected `digits` stands for it.
struct integer : p::sor<digits, p::seq<p::one<'-'>, p::star<p::one<'0'>>, p::range<'1', '9'>, p::opt<digits>>> {};

struct identifier : p::seq<p::not_at<TAO_PEGTL_STRING("PUSH")>, p::sor<p::one<'_'>, alpha>, name_tail> {};

struct hex_digit : p::ranges<'0', '9', 'a', 'f', 'A', 'F'> {};
struct code : p::seq<p::one<'x'>, hex_digit, hex_digit> {};
// The braces of a Unicode escape lie inside atomic rules and make no pairs.
struct unicode : p::seq<p::one<'u'>, p::one<'{'>, hex_digit, hex_digit, p::rep_opt<4, hex_digit>, p::one<'}'>> {};
struct escape : p::seq<p::one<'\\'>, p::sor<p::one<'"', '\\', 'r', 'n', 't', '0', '\''>, code, unicode>> {};
struct quote : p::one<'"'> {};
struct single_quote : p::one<'\''> {};
// Plain text runs up to the next quote or backslash; the nested `inner_str` after an escape
// makes no pair, so it runs as a loop.
struct string_text : p::star<p::not_one<'"', '\\'>> {};
struct inner_str : p::seq<string_text, p::star<escape, string_text>> {};
struct inner_chr : p::sor<escape, p::utf8::any> {};
struct string : p::seq<quote, inner_str, quote> {};
struct insensitive_string : nseq<p::one<'^'>, string> {};
struct character : p::seq<single_quote, inner_chr, single_quote> {};
struct range_operator : p::string<'.', '.'> {};
struct range : nseq<character, range_operator, character> {};

struct expression;
struct _push : nseq<TAO_PEGTL_STRING("PUSH"), opening_paren, expression, closing_paren> {};
struct _push_literal : nseq<TAO_PEGTL_STRING("PUSH_LITERAL"), opening_paren, string, closing_paren> {};
struct peek_slice : nseq<TAO_PEGTL_STRING("PEEK"), opening_brack, p::opt<integer>, range_operator, p::opt<integer>,
                         closing_brack> {};

struct terminal : p::sor<_push_literal, _push, peek_slice, identifier, string, insensitive_string, range> {};
struct node : p::sor<nseq<opening_paren, expression, closing_paren>, terminal> {};
struct prefix_operator : p::sor<positive_predicate_operator, negative_predicate_operator> {};
struct infix_operator : p::sor<sequence_operator, choice_operator> {};
struct postfix_operator : p::sor<optional_operator, repeat_operator, repeat_once_operator, repeat_exact, repeat_min,
                                 repeat_max, repeat_min_max> {};
struct term : nseq<p::opt<node_tag>, nstar<prefix_operator>, node, nstar<postfix_operator>> {};
struct expression : nseq<p::opt<choice_operator>, term, nstar<nseq<infix_operator, term>>> {};

struct space : p::one<' ', '\t'> {};
struct inner_doc : p::star<p::not_at<newline>, p::any> {};
struct grammar_doc : p::seq<TAO_PEGTL_STRING("//!"), p::opt<space>, inner_doc> {};
struct line_doc : p::seq<TAO_PEGTL_STRING("///"), p::opt<space>, inner_doc> {};
struct grammar_rule : p::sor<nseq<identifier, assignment_operator, p::opt<modifier>, opening_brace, expression,
                                  closing_brace>,
                             line_doc> {};
struct EOI : p::eof {};
struct grammar_rules : nseq<p::bof, nstar<grammar_doc>, nstar<grammar_rule>, EOI> {};

template <class Rule>
using token_rule = p::parse_tree::selector<
    Rule,
    p::parse_tree::store_content::on<
        grammar_rule, assignment_operator, opening_brace, closing_brace, opening_paren, closing_paren, opening_brack,
        closing_brack, silent_modifier, atomic_modifier, compound_atomic_modifier, non_atomic_modifier, tag_id,
        expression, term, positive_predicate_operator, negative_predicate_operator, sequence_operator,
        choice_operator, optional_operator, repeat_operator, repeat_once_operator, repeat_exact, repeat_min,
        repeat_max, repeat_min_max, number, integer, comma, _push, _push_literal, peek_slice, identifier, string,
        insensitive_string, range, character, inner_str, inner_chr, quote, single_quote, range_operator,
        grammar_doc, line_doc, inner_doc, EOI>>;

}  // namespace peer::pegtl_meta
