#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <torv/error.hpp>
#include <torv/iterators/pairs.hpp>
#include <torv/panic.hpp>
#include <torv/result.hpp>
#include <torv/span.hpp>
#include <torv_meta/parser.hpp>

// What the two parts of the rule reader share: the reading of expressions and rules
// (reader.cpp) and the reading of terminals and repetition counts (terminals.cpp).
namespace torv_meta::parser::reading {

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

inline Errors error_at(const torv::Span& span, std::string message) {
    Errors errors;
    errors.push_back(torv::Error<Rule>::new_from_span(
        torv::ErrorVariant<Rule>::custom(std::move(message)), span));
    return errors;
}

inline Pair next_pair(Pairs& pairs) {
    std::optional<Pair> pair = pairs.next();
    if (!pair) torv::unreachable();
    return std::move(*pair);
}

inline torv::Span span_between(std::size_t start, const torv::Span& last) {
    return torv::Span::new_internal(last.input(), start, last.end());
}

inline Read leaf(ParserExpr expr, const torv::Span& span) {
    return torv::Ok(Built{tree::box<ParserNode>(ParserNode{std::move(expr), span}), 1});
}

inline Read too_deep(const torv::Span& span) {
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

// The primaries that hold no expression of their own: literals, ranges, references, PEEK
// slices, and the refused PUSH_LITERAL.
Read read_terminal(const Pair& pair);

// The brace repetition `op` ({n}, {n,}, {,n} or {n,m}) of `node`, spanning `span`, with its
// counts as the repetition allows them.
Read read_counted(Built node, const Pair& op, const torv::Span& span);

}  // namespace torv_meta::parser::reading
