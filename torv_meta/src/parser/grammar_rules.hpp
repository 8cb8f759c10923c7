#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>

#include <torv/error.hpp>
#include <torv/iterators/pairs.hpp>
#include <torv/parser_state.hpp>
#include <torv/result.hpp>
#include <torv_meta/parser/grammar.hpp>

// The rule functions of the grammar-language parser, declared for the parser itself, for its
// tests and for its fuzz target; the rest of the library calls TorvParser::parse.
namespace torv_meta::parser::grammar {

// The two constructs that nest by recursion.
enum class Nested : std::uint8_t { expression, block_comment };

// What a block comment read at one offset gave: where it ended (nothing when it failed), and
// how many levels of block comments it nested below its own.
struct CommentOutcome {
    std::optional<std::size_t> end;
    std::size_t levels;
};

// What a parse keeps besides its parser state, which holds it: how deep it nests, where it
// first nested too deep, and the outcomes of the block comments it has read.
struct ParseContext {
    std::array<std::size_t, 2> depths{};    // by Nested
    std::size_t deepest_comment = 0;        // the deepest level of block comments reached
    std::optional<std::size_t> crossed_at;  // byte offset of the first level too deep
    Nested crossed_by = Nested::expression;
    // Block comments that fail to close make the literal program exponential in their
    // nesting (each outer attempt reads every inner one again), so their outcomes are kept by
    // start offset. A comment's outcome depends on nothing but its offset; reusing it only
    // saves combinator calls, so it is done only where they cannot be observed.
    std::unordered_map<std::size_t, CommentOutcome> kept_comments;
};

// The context of a parse that takes none of the rules' shortcuts: every rule runs as its
// grammar reads it, as it does where attempts are recorded, but on a state that records
// nothing. It shows what the shortcuts save; nothing else parses so. Block comments still
// keep their outcomes, which only save calls: without them a parse could take time
// exponential in the nesting of comments that do not close.
struct PlainContext : ParseContext {};

// The pairs of the whole of `input` from `rule` with no shortcut taken; the same result as
// TorvParser::parse.
torv::Result<torv::Pairs<Rule>, torv::Error<Rule>> parse_plain(Rule rule, std::string_view input);

namespace rules {

// Every rule function runs on either state, and the library holds both forms of each, and
// the lean form of a plain parse.
using State = torv::ParserState<Rule, torv::Bookkeeping::AsChosen, ParseContext>;
using LeanState = torv::LeanParserState<Rule, ParseContext>;
using PlainState = torv::LeanParserState<Rule, PlainContext>;

namespace hidden {
template <class State>
bool skip(State& state);
}  // namespace hidden

// One function per rule, and the built-in rules ANY and SOI, which make no pairs.
namespace visible {
#define TORV_META_DECLARE_RULE_FUNCTION(name) \
    template <class State>                    \
    bool name(State& state);
TORV_META_GRAMMAR_RULES(TORV_META_DECLARE_RULE_FUNCTION)
TORV_META_DECLARE_RULE_FUNCTION(ANY)
TORV_META_DECLARE_RULE_FUNCTION(SOI)
#undef TORV_META_DECLARE_RULE_FUNCTION
}  // namespace visible

}  // namespace rules

}  // namespace torv_meta::parser::grammar
