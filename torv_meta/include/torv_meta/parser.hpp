#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <torv/error.hpp>
#include <torv/iterators/pairs.hpp>
#include <torv/position.hpp>
#include <torv/pratt_parser.hpp>
#include <torv/result.hpp>
#include <torv_meta/ast.hpp>
#include <torv_meta/parser/grammar.hpp>
#include <torv_meta/parser/node.hpp>

namespace torv_meta::parser {

// Display names of grammar-language tokens: the text that a parse error of the grammar
// language shows for a rule. Symbol rules show their symbol in backticks; every rule
// without a text of its own shows its declared name.
std::string rename_meta_rule(const grammar::Rule& rule);

// The rule reader: from the pairs of a grammar parse to one ParserRule per grammar rule.

using Errors = std::vector<torv::Error<grammar::Rule>>;
using MetaPratt = torv::PrattParser<grammar::Rule>;

// The deepest nesting that the reader builds: a leaf is one level, an operator around an
// expression one more, and a sequence or a choice one more than its deepest item, however many
// items it chains. The front end walks trees with stacks of its own, but the generated code
// nests as the tree does; a deeper body is refused with a located error that names the node
// ("predicate nested deeper than 2048 levels").
inline constexpr std::size_t MAX_EXPRESSION_DEPTH = 2048;

// Counted repetitions are unrolled into copies of their expression before code is generated,
// so the reader bounds them: no count above MAX_REPEAT_COUNT (a `{n,}` unrolls into n + 1
// items), and no more than MAX_UNROLLED_EXPRESSIONS expressions added by unrolling in a whole
// grammar (nested counts multiply).
inline constexpr std::uint32_t MAX_REPEAT_COUNT = 1024;
inline constexpr std::uint64_t MAX_UNROLLED_EXPRESSIONS = 100000;

// The pairs of `rule` over `text`, or the one error of the grammar-language parser; a text
// that is not valid UTF-8 is refused at its first malformed byte.
torv::Result<torv::Pairs<grammar::Rule>, torv::Error<grammar::Rule>> parse(grammar::Rule rule,
                                                                           std::string_view text);

// The rules in grammar order, or the error list (one error) of the first faulty rule.
torv::Result<std::vector<ParserRule>, Errors> consume_rules_with_spans(
    torv::Pairs<grammar::Rule> pairs);

// Reads the inner pairs of an `expression`.
torv::Result<ParserNode, Errors> consume_expr(torv::Pairs<grammar::Rule> pairs,
                                              const MetaPratt& pratt);

// Reads the inner pairs of one `term`, or what remains of them.
torv::Result<ParserNode, Errors> unaries(torv::Pairs<grammar::Rule> pairs, const MetaPratt& pratt);

// A node tag `#name =`: the name without its `#`, and the position of the `#`.
struct NodeTag {
    std::string name;
    torv::Position pos;
};

struct TaggedPair {
    torv::Pair<grammar::Rule> pair;
    std::optional<NodeTag> tag;
};

// Takes the next pair of a term, or, after a node tag, the pair that follows the tag.
TaggedPair get_node_tag(torv::Pairs<grammar::Rule>& pairs);

// The text with its escapes decoded; nothing when an escape is malformed.
std::optional<std::string> unescape(std::string_view text);

// The grammar trees without spans.
ast::Rule convert_rule(ParserRule rule);
ast::Expr convert_node(ParserNode node);

}  // namespace torv_meta::parser
