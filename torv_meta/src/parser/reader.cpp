#include <torv_meta/parser.hpp>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <memory>
#include <system_error>
#include <utility>

#include <torv/panic.hpp>
#include <torv/utf8.hpp>

#include "unrolled_size.hpp"

namespace torv_meta::parser {

namespace {

using grammar::Rule;
using Pair = torv::Pair<Rule>;
using Pairs = torv::Pairs<Rule>;

// A node, boxed as its parent will hold it, with the number of levels of its tree (a leaf is
// one level).
struct Built {
    std::unique_ptr<ParserNode> node;
    std::size_t depth;
};

// The result of reading an expression or a term, with the depth that every level checks.
using Read = torv::Result<Built, Errors>;

Errors error_at(const torv::Span& span, std::string message) {
    Errors errors;
    errors.push_back(torv::Error<Rule>::new_from_span(
        torv::ErrorVariant<Rule>::custom(std::move(message)), span));
    return errors;
}

Pair next_pair(Pairs& pairs) {
    std::optional<Pair> pair = pairs.next();
    if (!pair) torv::unreachable();
    return std::move(*pair);
}

torv::Span span_between(std::size_t start, const torv::Span& last) {
    return torv::Span::new_internal(last.input(), start, last.end());
}

Read leaf(ParserExpr expr, const torv::Span& span) {
    return torv::Ok(Built{tree::box<ParserNode>(ParserNode{std::move(expr), span}), 1});
}

Read too_deep(const torv::Span& span) {
    return torv::Err(error_at(span, "expression nested deeper than " +
                                        std::to_string(MAX_EXPRESSION_DEPTH) + " levels"));
}

// `Kind` over `inner` and the counts, spanning `span`; refused when it would be too deep.
template <template <class> class Kind, class... Counts>
Read wrap(Built inner, const torv::Span& span, Counts... counts) {
    if (inner.depth >= MAX_EXPRESSION_DEPTH) return too_deep(span);
    Kind<ParserNode> kind{std::move(inner.node), counts...};
    return torv::Ok(
        Built{tree::box<ParserNode>(ParserNode{std::move(kind), span}), inner.depth + 1});
}

template <template <class> class Kind>
Read combine(Built lhs, Built rhs) {
    const torv::Span span = span_between(lhs.node->span.start(), rhs.node->span);
    const std::size_t depth = std::max(lhs.depth, rhs.depth);
    if (depth >= MAX_EXPRESSION_DEPTH) return too_deep(span);
    Kind<ParserNode> kind{std::move(lhs.node), std::move(rhs.node)};
    return torv::Ok(Built{tree::box<ParserNode>(ParserNode{std::move(kind), span}), depth + 1});
}

// The decimal number of a `number` or `integer` pair, refused with `overflow` when it does not
// fit in T.
template <class T>
torv::Result<T, Errors> read_number(const Pair& pair, const char* overflow) {
    const std::string_view text = pair.as_str();
    const char* end = text.data() + text.size();
    T value{};
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (error == std::errc::result_out_of_range)
        return torv::Err(error_at(pair.as_span(), overflow));
    if (error != std::errc() || ptr != end) torv::unreachable();
    return torv::Ok(value);
}

// What a repetition count may be: whether it may be zero, and whether it is unrolled into
// copies (and so bounded by MAX_REPEAT_COUNT) or only compared with.
struct CountRule {
    bool zero_allowed;
    bool unrolled;
};

constexpr CountRule nonzero{.zero_allowed = false, .unrolled = true};
constexpr CountRule any_count{.zero_allowed = true, .unrolled = true};
constexpr CountRule compared_minimum{.zero_allowed = true, .unrolled = false};

// A repetition count as `rule` allows it.
torv::Result<std::uint32_t, Errors> read_count(const Pair& number, CountRule rule) {
    return read_number<std::uint32_t>(number, "number cannot overflow u32")
        .and_then([&](std::uint32_t count) -> torv::Result<std::uint32_t, Errors> {
            if (count == 0 && !rule.zero_allowed)
                return torv::Err(error_at(number.as_span(), "cannot repeat 0 times"));
            if (rule.unrolled && count > MAX_REPEAT_COUNT)
                return torv::Err(error_at(number.as_span(), "cannot repeat more than " +
                                                                std::to_string(MAX_REPEAT_COUNT) +
                                                                " times"));
            return torv::Ok(count);
        });
}

// A quoted literal's text, decoded and without its quotes; the derive fails with `failure`
// when an escape decodes to nothing.
std::string read_quoted(const Pair& literal, const char* failure) {
    const std::optional<std::string> decoded = unescape(literal.as_str());
    if (!decoded) throw torv::Panic(failure);
    if (decoded->size() < 2) torv::unreachable();
    return decoded->substr(1, decoded->size() - 2);
}

std::string read_string(const Pair& string) {
    return read_quoted(string, "incorrect string literal");
}

// A bound of `PEEK[start..end]`, when one is written.
torv::Result<std::optional<std::int32_t>, Errors> read_peek_bound(
    const std::optional<Pair>& integer) {
    if (!integer) return torv::Ok(std::optional<std::int32_t>());
    return read_number<std::int32_t>(*integer, "number cannot overflow i32")
        .map([](std::int32_t bound) { return std::optional(bound); });
}

Read read_peek_slice(const Pair& pair) {
    Pairs inner = pair.into_inner();
    next_pair(inner);  // `[`
    std::optional<Pair> start;
    if (Pair first = next_pair(inner); first.as_rule() == Rule::integer) {
        start = std::move(first);
        next_pair(inner);  // `..`
    } else if (first.as_rule() != Rule::range_operator) {
        torv::unreachable("peek start");
    }
    std::optional<Pair> end;
    if (Pair second = next_pair(inner); second.as_rule() == Rule::integer) {
        end = std::move(second);
    } else if (second.as_rule() != Rule::closing_brack) {
        torv::unreachable("peek end");
    }
    return read_peek_bound(start).and_then([&](std::optional<std::int32_t> start_bound) {
        return read_peek_bound(end).and_then([&](std::optional<std::int32_t> end_bound) {
            return leaf(tree::PeekSlice{start_bound.value_or(0), end_bound}, pair.as_span());
        });
    });
}

// The primaries that hold no expression of their own.
[[gnu::noinline]] Read read_terminal(const Pair& pair) {
    switch (pair.as_rule()) {
        case Rule::_push_literal:
            return torv::Err(
                error_at(pair.as_span(), "PUSH_LITERAL requires feature grammar-extras"));
        case Rule::peek_slice: return read_peek_slice(pair);
        case Rule::identifier:
            return leaf(tree::Identifier{std::string(pair.as_str())}, pair.as_span());
        case Rule::string: return leaf(tree::Literal{read_string(pair)}, pair.as_span());
        case Rule::insensitive_string: {
            Pairs inner = pair.into_inner();
            return leaf(tree::InsensitiveLiteral{read_string(next_pair(inner))}, pair.as_span());
        }
        case Rule::range: {
            Pairs inner = pair.into_inner();
            const Pair first = next_pair(inner);
            next_pair(inner);  // `..`
            const Pair last = next_pair(inner);
            std::string start = read_quoted(first, "incorrect char literal");
            return leaf(tree::Range{std::move(start), read_quoted(last, "incorrect char literal")},
                        span_between(first.as_span().start(), last.as_span()));
        }
        default:
            torv::unreachable("other rule: " + std::string(grammar::rule_name(pair.as_rule())));
    }
}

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
        case Rule::expression: return read_expr(inner_pairs(pair), pratt);
        case Rule::_push: return push_node(pair, read_expr(pushed_pairs(pair), pratt));
        default: return read_terminal(pair);
    }
}

// The `index`-th number of the brace form `op`: {n}, {n,}, {,n} or {n,m}.
Pair brace_number(const Pair& op, std::size_t index) {
    for (const Pair& part : op.into_inner()) {
        if (part.as_rule() == Rule::number && index-- == 0) return part;
    }
    torv::unreachable("brace number");
}

// The repetition `Kind` over `node` with the one count of the brace form `op`.
template <template <class> class Kind>
Read counted(Built node, const torv::Span& span, const Pair& op, CountRule rule) {
    return read_count(brace_number(op, 0), rule).and_then([&](std::uint32_t count) {
        return wrap<Kind>(std::move(node), span, count);
    });
}

[[gnu::noinline]] Read postfix_callback(Built node, const Pair& op) {
    const torv::Span span = span_between(node.node->span.start(), op.as_span());
    switch (op.as_rule()) {
        case Rule::closing_paren:
            node.node->span = span;
            return torv::Ok(std::move(node));
        case Rule::optional_operator: return wrap<tree::Optional>(std::move(node), span);
        case Rule::repeat_operator: return wrap<tree::Repeat>(std::move(node), span);
        case Rule::repeat_once_operator: return wrap<tree::RepeatOnce>(std::move(node), span);
        case Rule::repeat_exact:
            return counted<tree::RepeatExact>(std::move(node), span, op, nonzero);
        case Rule::repeat_min:
            return counted<tree::RepeatMin>(std::move(node), span, op, any_count);
        case Rule::repeat_max:
            return counted<tree::RepeatMax>(std::move(node), span, op, nonzero);
        case Rule::repeat_min_max: {
            const Pair min_number = brace_number(op, 0);
            const Pair max_number = brace_number(op, 1);
            return read_count(min_number, compared_minimum).and_then([&](std::uint32_t min) {
                return read_count(max_number, nonzero).and_then([&](std::uint32_t max) {
                    return wrap<tree::RepeatMinMax>(std::move(node), span, min, max);
                });
            });
        }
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
    while (read.is_ok()) {
        const std::optional<Pair> op = pairs.next();
        if (!op) break;
        read = postfix_callback(std::move(read).value(), *op);
    }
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
        return apply_operators(read_primary(pair, pratt), pairs, openings);
    }
}

Read primary_callback(const Pair& term, const MetaPratt& pratt) {
    return read_unaries(inner_pairs(term), pratt);
}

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

torv::Result<torv::Pairs<Rule>, torv::Error<Rule>> parse(Rule rule, std::string_view text) {
    if (const std::optional<std::size_t> invalid = torv::utf8::first_invalid(text)) {
        return torv::Err(torv::Error<Rule>::new_from_pos(
            torv::ErrorVariant<Rule>::custom("grammar text is not valid UTF-8"),
            torv::Position::new_internal(text, *invalid)));
    }
    return grammar::TorvParser::parse(rule, text);
}

torv::Result<std::vector<ParserRule>, Errors> consume_rules_with_spans(Pairs pairs) {
    const MetaPratt pratt =
        MetaPratt()
            .op(torv::Op<Rule>::infix(Rule::choice_operator, torv::Associativity::Left))
            .op(torv::Op<Rule>::infix(Rule::sequence_operator, torv::Associativity::Left));
    std::vector<ParserRule> rules;
    std::uint64_t unrolled = 0;
    for (const Pair& pair : pairs) {
        if (pair.as_rule() != Rule::grammar_rule) continue;
        const std::optional<Pair> first = pair.into_inner().peek();
        if (first && first->as_rule() == Rule::line_doc) continue;
        auto rule = rule_callback(pair, pratt).and_then(
            [&unrolled](ParserRule read) -> torv::Result<ParserRule, Errors> {
                if (auto error = add_unrolled_size(read.node, unrolled))
                    return torv::Err(Errors{std::move(*error)});
                return torv::Ok(std::move(read));
            });
        if (rule.is_err()) return torv::Err(std::move(rule).error());
        rules.push_back(std::move(rule).value());
    }
    return torv::Ok(std::move(rules));
}

torv::Result<ParserNode, Errors> consume_expr(Pairs pairs, const MetaPratt& pratt) {
    return without_depth(read_expr(std::move(pairs), pratt));
}

torv::Result<ParserNode, Errors> unaries(Pairs pairs, const MetaPratt& pratt) {
    return without_depth(read_unaries(std::move(pairs), pratt));
}

TaggedPair get_node_tag(Pairs& pairs) {
    Pair first = next_pair(pairs);
    if (const std::optional<Pair> following = pairs.peek();
        following && following->as_rule() == Rule::assignment_operator) {
        pairs.next();
        NodeTag tag{std::string(first.as_str().substr(1)), first.as_span().start_pos()};
        return TaggedPair{next_pair(pairs), std::move(tag)};
    }
    return TaggedPair{std::move(first), std::nullopt};
}

}  // namespace torv_meta::parser
