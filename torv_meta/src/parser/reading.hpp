#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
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

// A node, boxed as its parent will hold it, with the number of levels of its tree: a leaf is
// one level, every other node one more than its deepest child, except that a sequence or a
// choice whose child is of its own kind continues that child's level, so that a flat chain of
// any length is two levels.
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

// What a node of the kind `Kind` is called in the error that refuses it too deep.
template <template <class> class Kind>
constexpr std::string_view nested_name() {
    using K = Kind<ParserNode>;
    if constexpr (std::is_same_v<K, tree::PositivePredicate<ParserNode>> ||
                  std::is_same_v<K, tree::NegativePredicate<ParserNode>>) {
        return "predicate";
    } else if constexpr (std::is_same_v<K, tree::Optional<ParserNode>>) {
        return "optional expression";
    } else if constexpr (std::is_same_v<K, tree::Sequence<ParserNode>>) {
        return "sequence";
    } else if constexpr (std::is_same_v<K, tree::Choice<ParserNode>>) {
        return "choice";
    } else if constexpr (std::is_same_v<K, tree::Push<ParserNode>>) {
        return "PUSH";
    } else {
        return "repetition";
    }
}

// The node of the kind `Kind` over `children`, spanning `span`, at `depth` levels; refused when
// that is too deep.
template <template <class> class Kind, class... Fields>
Read node_at(std::size_t depth, const torv::Span& span, Fields&&... fields) {
    if (depth > MAX_EXPRESSION_DEPTH) {
        return torv::Err(error_at(span, std::string(nested_name<Kind>()) + " nested deeper than " +
                                            std::to_string(MAX_EXPRESSION_DEPTH) + " levels"));
    }
    Kind<ParserNode> kind{std::forward<Fields>(fields)...};
    return torv::Ok(Built{tree::box<ParserNode>(ParserNode{std::move(kind), span}), depth});
}

// `Kind` over `inner` and the counts, spanning `span`; refused when it would be too deep.
template <template <class> class Kind, class... Counts>
Read wrap(Built inner, const torv::Span& span, Counts... counts) {
    return node_at<Kind>(inner.depth + 1, span, std::move(inner.node), counts...);
}

// The primaries that hold no expression of their own: literals, ranges, references, PEEK
// slices, and the refused PUSH_LITERAL.
Read read_terminal(const Pair& pair);

// The brace repetition `op` ({n}, {n,}, {,n} or {n,m}) of `node`, spanning `span`, with its
// counts as the repetition allows them.
Read read_counted(Built node, const Pair& op, const torv::Span& span);

}  // namespace torv_meta::parser::reading
