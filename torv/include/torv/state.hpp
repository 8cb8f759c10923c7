#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <torv/error.hpp>
#include <torv/iterators/pairs.hpp>
#include <torv/iterators/token_queue.hpp>
#include <torv/parser_state.hpp>
#include <torv/position.hpp>
#include <torv/result.hpp>

namespace torv {

namespace detail {

// The rules in the order of the rule type, each once.
template <class R>
std::vector<R> sorted_unique(std::vector<R> rules) {
    std::stable_sort(rules.begin(), rules.end());
    rules.erase(std::unique(rules.begin(), rules.end()), rules.end());
    return rules;
}

}  // namespace detail

// Runs `parse` (a callable taking `ParserState<R>&`, or any state, and returning whether it
// matched) over `input`: the top-level pairs of the whole token queue on success, else the
// error at the farthest rule attempt. Each state it runs on holds a `Context` of its own.
//
// The parse first runs without recording its attempts, which a success never reads: on a
// `LeanParserState<R>` when `parse` takes one too and no call limit is set, else on a state
// that records nothing. Only when it fails is `parse` run once more, under the same settings,
// recording them for the report. A callable generic over the state (an `auto&` parameter)
// must therefore compile for both kinds of state.
template <class R, class Context = NoContext, class F>
Result<Pairs<R>, Error<R>> state(std::string_view input, F&& parse) {
    using State = ParserState<R, Bookkeeping::AsChosen, Context>;
    using LeanState = LeanParserState<R, Context>;
    const auto top_level_pairs = [input](auto& parser_state) {
        auto queue = std::make_shared<const iterators::TokenQueue<R>>(parser_state.take_queue());
        const std::size_t length = queue->size();
        return Pairs<R>(Pairs<R>::well_formed, std::move(queue), input, nullptr, 0, length);
    };
    const ParseSettings settings;
    constexpr bool takes_lean_state = std::is_invocable_r_v<bool, F&, LeanState&>;
    // A parse in which a call was refused fails, whatever it matched.
    const auto matched = [&parse](State& parser_state) {
        return parse(parser_state) && !parser_state.reached_call_limit();
    };
    if (takes_lean_state && settings.call_limit == 0) {
        if constexpr (takes_lean_state) {
            LeanState parser_state(input);
            if (parse(parser_state)) return Ok(top_level_pairs(parser_state));
        }
    } else {
        State parser_state(input, settings, Attempts::Unrecorded);
        if (matched(parser_state)) return Ok(top_level_pairs(parser_state));
    }

    State parser_state(input, settings, Attempts::Recorded);
    // A callable that depends on more than the state may match this time; its match stands.
    if (matched(parser_state)) return Ok(top_level_pairs(parser_state));
    ErrorVariant<R> variant =
        parser_state.reached_call_limit()
            ? ErrorVariant<R>::custom("call limit reached")
            : ErrorVariant<R>::parsing(detail::sorted_unique(std::move(parser_state.expected_rules())),
                                       detail::sorted_unique(std::move(parser_state.unexpected_rules())));
    const Position position = Position::new_internal(input, parser_state.farthest_pos());
    if (parser_state.parse_attempts().enabled) {
        return Err(Error<R>::new_from_pos_with_parsing_attempts(std::move(variant), position,
                                                                parser_state.parse_attempts()));
    }
    return Err(Error<R>::new_from_pos(std::move(variant), position));
}

}  // namespace torv
