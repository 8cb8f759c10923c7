#pragma once

#include <cstddef>

#include <torv/panic.hpp>
#include <torv/parser_state.hpp>

// What a hand-written parser needs to take shortcuts where nothing of a parse can be observed
// but its outcome and its tokens: there it may read the input itself and move over what it
// read, reaching the same tokens by any way it likes. The grammar-language parser does so.
namespace torv::internal {

struct ParserStateAccess {
    template <class State>
    [[gnu::always_inline]] static void move_to(State& state, std::size_t pos) noexcept {
        state.move_to(pos);
    }
};

// Whether no attempt is recorded and no call limit counts the calls of the parse on `state`.
template <class R, Bookkeeping B, class Context>
[[gnu::always_inline]] inline bool only_tokens_observed(
    const ParserState<R, B, Context>& state) noexcept {
    if constexpr (B == Bookkeeping::None) return true;
    return !state.records_attempts() && !state.call_limit_tracker().depth_and_limit();
}

// Moves on to byte offset `end`, a character boundary at or after the position, over bytes
// that the caller has read itself; always matches. Only an offset past the input is refused,
// since nothing else could take the position outside it. It records no attempt, so it is only
// for parses of which only the tokens are observed.
template <class R, Bookkeeping B, class Context>
[[nodiscard, gnu::always_inline]] inline bool advance_to(ParserState<R, B, Context>& state,
                                                         std::size_t end) {
    if (end > state.position().input().size()) unreachable();
    ParserStateAccess::move_to(state, end);
    return true;
}

}  // namespace torv::internal
