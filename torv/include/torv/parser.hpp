#pragma once

#include <concepts>
#include <string_view>

#include <torv/error.hpp>
#include <torv/iterators/pairs.hpp>
#include <torv/result.hpp>
#include <torv/state.hpp>

namespace torv {

// A parser over the rules R: `P::parse(rule, input)` parses `input` from `rule`.
template <class P, class R>
concept Parser = requires(R rule, std::string_view input) {
    { P::parse(rule, input) } -> std::same_as<Result<Pairs<R>, Error<R>>>;
};

}  // namespace torv
