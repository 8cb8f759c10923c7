#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <torv/error.hpp>
#include <torv/iterators/pairs.hpp>
#include <torv/result.hpp>
#include <torv/span.hpp>
#include <torv_meta/parser/grammar.hpp>
#include <torv_meta/parser/node.hpp>

// The checks that decide whether a parsed grammar may become a parser: rule names on the pairs
// of the parse, then the meaning of the rule trees. Every check collects all of its errors.
namespace torv_meta::validator {

using Rule = parser::grammar::Rule;
using Error = torv::Error<Rule>;
using parser::ParserExpr;
using parser::ParserNode;
using parser::ParserRule;

// The names that no rule may be given.
const std::unordered_set<std::string_view>& TORV_KEYWORDS();
// The names that a grammar may refer to without defining them.
const std::unordered_set<std::string_view>& BUILTINS();

// The name checks over the top-level pairs of a parse from `grammar_rules`: reserved names, then
// duplicate definitions, then undefined references, each group in text order. Without errors,
// the built-in names that the grammar uses and does not define itself, each once, in no
// particular order; they point into the grammar text.
torv::Result<std::vector<std::string_view>, std::vector<Error>> validate_pairs(
    torv::Pairs<Rule> pairs);

std::vector<Error> validate_torv_keywords(const std::vector<torv::Span>& definitions);
std::vector<Error> validate_already_defined(const std::vector<torv::Span>& definitions);
std::vector<Error> validate_undefined(const std::vector<torv::Span>& definitions,
                                      const std::vector<torv::Span>& called);

// Each rule's body by its name; of two rules with one name, the later one's body.
using RuleMap = std::unordered_map<std::string, const ParserNode*>;

RuleMap to_hash_map(const std::vector<ParserRule>& rules);

// The tree checks, sorted by the span of each error (start, then end; ties in check order).
std::vector<Error> validate_ast(const std::vector<ParserRule>& rules);

std::vector<Error> validate_repetition(const std::vector<ParserRule>& rules);
std::vector<Error> validate_choices(const std::vector<ParserRule>& rules);
std::vector<Error> validate_whitespace_comment(const std::vector<ParserRule>& rules);
std::vector<Error> validate_left_recursion(const std::vector<ParserRule>& rules);

// Whether `expr` can never fail, following references through `rules`; a reference to a rule
// named in `trace` counts as failing.
bool is_non_failing(const ParserExpr& expr, const RuleMap& rules,
                    const std::vector<std::string>& trace);
// Whether `expr` may succeed without consuming input, with references as for is_non_failing.
bool is_non_progressing(const ParserExpr& expr, const RuleMap& rules,
                        const std::vector<std::string>& trace);

// How many nested rule references one left-recursion walk follows before it gives up on its
// rule with the error "rule {}: left-recursion check exceeds 1000 nested rule references" at
// the reference that would go deeper.
inline constexpr std::size_t MAX_LEFT_RECURSION_DEPTH = 1000;
// A left-recursion chain of more names is written with its first and last 6 names around
// "...".
inline constexpr std::size_t MAX_CHAIN_NAMES = 12;

// At most one left-recursion error per rule of `rules`.
std::vector<Error> left_recursion(RuleMap rules);

// The left-recursion walk through `node`: `trace` holds the rule whose check began the walk
// first and the rule whose body holds `node` last. The first error found, if any.
std::optional<Error> check_expr(const ParserNode& node, const RuleMap& rules,
                                const std::vector<std::string>& trace);

}  // namespace torv_meta::validator
