/*
 * Turns the pairs of a parsed grammar text into one syntax tree per rule, or the errors of the
 * first rule that fails. The rule reader takes a rule's header and hands its body to the Pratt
 * parser, which calls back for terms and for infix operators; a term that holds an expression goes
 * round the same path again. While a tree is being built, each node travels with its depth, and a
 * failure passes through the remaining steps as an error. The depth is dropped once a tree is
 * complete.
 */
#include <torv_meta/parser.hpp>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <torv/panic.hpp>
#include <torv/utf8.hpp>

#include "reading.hpp"
#include "unrolled_size.hpp"

namespace torv_meta::parser {

using namespace reading;

namespace {

// `Kind` over the two sides of an infix operator; refused when it would be too deep.
template <template <class> class Kind>
Read combine(Built lhs, Built rhs) {
    const torv::Span span = span_between(lhs.node->span.start(), rhs.node->span);
    // A side of the same kind is a part of this chain, at this chain's level.
    const auto below = [](const Built& side) {
        // With operands of depth d, `a ~ b` gets depth d + 1. Adding `~ c` takes the left side
        // back to d, so the longer chain is again d + 1: depth grows with nesting, not with the
        // length of a chain.
        return std::holds_alternative<Kind<ParserNode>>(side.node->expr) ? side.depth - 1 : side.depth;
    };
    return node_at<Kind>(std::max(below(lhs), below(rhs)) + 1, span, std::move(lhs.node),
                         std::move(rhs.node));
}

// The body runs only when the pushed expression gave a node; an error comes out as it went in.
[[gnu::noinline]] Read push_node(const Pair& push, Read pushed) {
    return std::move(pushed).and_then([&push](Built inner) {
        const torv::Span span = span_between(push.as_span().start(), inner.node->span);
        return wrap<tree::Push>(std::move(inner), span);
    });
}

Read read_expr(Pairs pairs, const MetaPratt& pratt);

[[gnu::noinline]] Pairs inner_pairs(const Pair& pair) { return pair.into_inner(); }

// The inner pairs of the expression in `PUSH(...)`.
[[gnu::noinline]] Pairs pushed_pairs(const Pair& push) {
    Pairs inner = push.into_inner();
    next_pair(inner);  // `(`
    return next_pair(inner).into_inner();
}

// Nesting (parentheses, PUSH) recurses through read_primary, read_expr and read_unaries; the
// work around it is kept in functions of their own so that each level's frames stay small.
Read read_primary(const Pair& pair, const MetaPratt& pratt) {
    switch (pair.as_rule()) {
        // An expression arrives here after read_unaries has set its opening parenthesis aside. The
        // closing one is still in the caller's pairs and is read as a postfix operator.
        case Rule::expression: return read_expr(inner_pairs(pair), pratt);
        case Rule::_push: return push_node(pair, read_expr(pushed_pairs(pair), pratt));
        default: return read_terminal(pair);
    }
}

[[gnu::noinline]] Read postfix_callback(Built node, const Pair& op) {
    const torv::Span span = span_between(node.node->span.start(), op.as_span());
    switch (op.as_rule()) {
        // Parentheses make no node and add no depth. Only the span grows, so an operator that
        // follows wraps the whole group.
        case Rule::closing_paren:
            node.node->span = span;
            return torv::Ok(std::move(node));
        case Rule::optional_operator: return wrap<tree::Optional>(std::move(node), span);
        case Rule::repeat_operator: return wrap<tree::Repeat>(std::move(node), span);
        case Rule::repeat_once_operator: return wrap<tree::RepeatOnce>(std::move(node), span);
        case Rule::repeat_exact:
        case Rule::repeat_min:
        case Rule::repeat_max:
        case Rule::repeat_min_max: return read_counted(std::move(node), op, span);
        default: torv::unreachable("node: " + std::string(grammar::rule_name(op.as_rule())));
    }
}

// A prefix operator or an opening parenthesis, waiting for the node that follows it.
struct Opening {
    Rule rule;
    std::size_t start;
};

// The operators of a term applied to what its primary gave: the postfix operators left to
// right, then the openings from the innermost out.
[[gnu::noinline]] Read apply_operators(Read read, Pairs& pairs, std::vector<Opening>& openings) {
    // For `(a)*` at offset 0, `a` spans 1..2, `)` widens it to 1..3 and `*` makes a Repeat over
    // 1..4. The opening parenthesis, taken last, then widens the Repeat to 0..4. An operator that
    // fails ends both loops, and its error is returned.
    while (read.is_ok()) {
        const std::optional<Pair> op = pairs.next();
        if (!op) break;
        read = postfix_callback(std::move(read).value(), *op);
    }
    // The last opening read is the closest to the primary, so `!&a` becomes a negative predicate
    // around a positive one.
    while (read.is_ok() && !openings.empty()) {
        const Opening opening = openings.back();
        openings.pop_back();
        Built inner = std::move(read).value();
        const torv::Span span = span_between(opening.start, inner.node->span);
        if (opening.rule == Rule::opening_paren) {
            inner.node->span = span;
            read = torv::Ok(std::move(inner));
        } else if (opening.rule == Rule::positive_predicate_operator) {
            read = wrap<tree::PositivePredicate>(std::move(inner), span);
        } else {
            // read_unaries sets aside just three kinds of opening, so this one is a negative
            // predicate.
            read = wrap<tree::NegativePredicate>(std::move(inner), span);
        }
    }
    return read;
}

// Reads a term without a call per prefix operator: the openings are set aside until the
// primary has been read.
Read read_unaries(Pairs pairs, const MetaPratt& pratt) {
    std::vector<Opening> openings;
    for (;;) {
        const Pair pair = get_node_tag(pairs).pair;  // a tag is dropped
        const Rule rule = pair.as_rule();
        if (rule == Rule::positive_predicate_operator ||
            rule == Rule::negative_predicate_operator || rule == Rule::opening_paren) {
            openings.push_back(Opening{rule, pair.as_span().start()});
            continue;
        }
        // By now the primary has been taken from `pairs`, and what is left there are the postfix
        // operators of this term.
        return apply_operators(read_primary(pair, pratt), pairs, openings);
    }
}

Read primary_callback(const Pair& term, const MetaPratt& pratt) {
    return read_unaries(inner_pairs(term), pratt);
}

// Both operands have already been read. If both failed, the left one's errors are returned and the
// right one's are dropped.
[[gnu::noinline]] Read infix_callback(Read lhs, const Pair& op, Read rhs) {
    return std::move(lhs).and_then([&](Built left) {
        return std::move(rhs).and_then([&](Built right) {
            switch (op.as_rule()) {
                case Rule::sequence_operator:
                    return combine<tree::Sequence>(std::move(left), std::move(right));
                case Rule::choice_operator:
                    return combine<tree::Choice>(std::move(left), std::move(right));
                default: torv::unreachable("infix");
            }
        });
    });
}

Read read_expr(Pairs pairs, const MetaPratt& pratt) {
    if (const std::optional<Pair> first = pairs.peek();
        first && first->as_rule() == Rule::choice_operator)
        pairs.next();  // a leading `|` means nothing
    return pratt.map_primary([&pratt](Pair term) { return primary_callback(term, pratt); })
        .map_infix([](Read lhs, Pair op, Read rhs) {
            return infix_callback(std::move(lhs), op, std::move(rhs));
        })
        .parse(std::move(pairs));
}

torv::Result<ParserNode, Errors> without_depth(Read read) {
    return std::move(read).map([](Built built) { return std::move(*built.node); });
}

// Needs a modifier pair; a rule without one keeps RuleType::Normal and must not come here.
ast::RuleType rule_type_of(const Pair& modifier) {
    switch (modifier.as_rule()) {
        case Rule::silent_modifier: return ast::RuleType::Silent;
        case Rule::atomic_modifier: return ast::RuleType::Atomic;
        case Rule::compound_atomic_modifier: return ast::RuleType::CompoundAtomic;
        case Rule::non_atomic_modifier: return ast::RuleType::NonAtomic;
        default: torv::unreachable();
    }
}

torv::Result<ParserRule, Errors> rule_callback(const Pair& rule, const MetaPratt& pratt) {
    Pairs inner = rule.into_inner();
    const Pair identifier = next_pair(inner);
    next_pair(inner);  // `=`
    ast::RuleType rule_type = ast::RuleType::Normal;
    // This pair is either the modifier or the opening brace itself. Only after a modifier is there
    // still a brace to step over; one step too many or too few would take the wrong pair for the
    // body.
    if (const Pair next = next_pair(inner); next.as_rule() != Rule::opening_brace) {
        rule_type = rule_type_of(next);
        next_pair(inner);  // `{`
    }
    return without_depth(read_expr(next_pair(inner).into_inner(), pratt))
        .map([&identifier, rule_type](ParserNode body) {
            return ParserRule{std::string(identifier.as_str()), identifier.as_span(), rule_type,
                              std::move(body)};
        });
}

}  // namespace

// The check comes before the grammar runs, so the parser gets only valid UTF-8, and bad input is
// reported at the first offending byte.
torv::Result<torv::Pairs<Rule>, torv::Error<Rule>> parse(Rule rule, std::string_view text) {
    if (const std::optional<std::size_t> invalid = torv::utf8::first_invalid(text)) {
        return torv::Err(torv::Error<Rule>::new_from_pos(
            torv::ErrorVariant<Rule>::custom("grammar text is not valid UTF-8"),
            torv::Position::new_internal(text, *invalid)));
    }
    return grammar::TorvParser::parse(rule, text);
}

torv::Result<std::vector<ParserRule>, Errors> consume_rules_with_spans(Pairs pairs) {
    // Left associativity makes `a ~ b ~ c` reach combine with `a ~ b` already built as its left
    // side.
    const MetaPratt pratt =
        MetaPratt()
            .op(torv::Op<Rule>::infix(Rule::choice_operator, torv::Associativity::Left))
            .op(torv::Op<Rule>::infix(Rule::sequence_operator, torv::Associativity::Left));
    std::vector<ParserRule> rules;
    // Declared outside the loop, so the size is counted over the whole grammar and not afresh for
    // each rule.
    std::uint64_t unrolled = 0;
    for (const Pair& pair : pairs) {
        if (pair.as_rule() != Rule::grammar_rule) continue;
        const std::optional<Pair> first = pair.into_inner().peek();
        // Such a pair holds a doc line and has no identifier or body for rule_callback to read.
        if (first && first->as_rule() == Rule::line_doc) continue;
        auto rule = rule_callback(pair, pratt);
        if (rule.is_err()) return torv::Err(std::move(rule).error());
        // Must come before the rule is moved into the list, since it reads the rule's node.
        if (auto error = add_unrolled_size(rule.value().node, unrolled))
            return torv::Err(Errors{std::move(*error)});
        rules.push_back(std::move(rule).value());
    }
    return torv::Ok(std::move(rules));
}

torv::Result<ParserNode, Errors> consume_expr(Pairs pairs, const MetaPratt& pratt) {
    return without_depth(read_expr(std::move(pairs), pratt));
}

// Expects the pairs inside a single term, whereas consume_expr expects the terms and infix
// operators of an expression.
torv::Result<ParserNode, Errors> unaries(Pairs pairs, const MetaPratt& pratt) {
    return without_depth(read_unaries(std::move(pairs), pratt));
}

// Takes one pair, or three when the second is an assignment: the tag, the `=` and the pair it
// names. Peeking leaves an untagged term's next pair in place for the caller.
TaggedPair get_node_tag(Pairs& pairs) {
    Pair first = next_pair(pairs);
    if (const std::optional<Pair> following = pairs.peek();
        following && following->as_rule() == Rule::assignment_operator) {
        pairs.next();
        // The name loses its first character, but the position still points at that character.
        NodeTag tag{std::string(first.as_str().substr(1)), first.as_span().start_pos()};
        return TaggedPair{next_pair(pairs), std::move(tag)};
    }
    return TaggedPair{std::move(first), std::nullopt};
}

}  // namespace torv_meta::parser
