// Walking every pair of a parse of one million tokens, through nested views and flattened.
#include <benchmark/benchmark.h>

#include <torv/iterators/pairs.hpp>
#include <torv/parser_state.hpp>
#include <torv/state.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

enum class Rule { list, item, key, value };

using State = torv::ParserState<Rule>;

bool key(State& state) {
    return state.rule(Rule::key, [](State& body) { return body.match_string("k"); });
}
bool value(State& state) {
    return state.rule(Rule::value, [](State& body) { return body.match_string("v"); });
}
// item = { key ~ "=" ~ value ~ "," }
bool item(State& state) {
    // The four parts stand in one sequence, so an item counts only when it is whole. At the end of
    // the input `key` fails, and that ends the `repeat` in `list`.
    return state.rule(Rule::item, [](State& body) {
        return body.sequence([](State& items) {
            return key(items) && items.match_string("=") && value(items) && items.match_string(",");
        });
    });
}
// list = { item* }
bool list(State& state) {
    return state.rule(Rule::list, [](State& body) { return body.repeat(item); });
}

// A pair is a start and an end token: 1 + 3 * 166666 = 499999 pairs, hence 999998 tokens.
constexpr std::size_t items = 166666;  // 1 + 3 * items pairs: 1000000 tokens

// Built on the first call and kept until the program exits, so both benchmarks parse the same text
// and pairs may refer into it.
const std::string& input() {
    static const std::string text = [] {
        std::string result;
        for (std::size_t i = 0; i < items; ++i) result += "k=v,";
        return result;
    }();
    return text;
}

torv::Pairs<Rule> top_pairs() {
    return torv::state<Rule>(input(), list).value();
}

std::size_t walk_nested(torv::Pairs<Rule> pairs) {
    std::size_t count = 0;
    for (const torv::Pair<Rule>& pair : pairs) {
        benchmark::DoNotOptimize(pair.as_rule());
        // An item adds 1 for itself and 2 for its key and value. Those two have no inner pairs, so
        // their calls return 0 and the recursion ends there.
        count += 1 + walk_nested(pair.into_inner());
    }
    return count;
}

void BM_PairsNested(benchmark::State& state) {
    const torv::Pairs<Rule> pairs = top_pairs();
    std::size_t walked = 0;
    for (auto _ : state) {
        // The argument is a copy, so each iteration walks from the first pair again.
        walked = walk_nested(pairs);
        benchmark::DoNotOptimize(walked);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(walked));
}
BENCHMARK(BM_PairsNested)->Unit(benchmark::kMillisecond);

void BM_PairsFlat(benchmark::State& state) {
    const torv::Pairs<Rule> pairs = top_pairs();
    std::size_t walked = 0;
    for (auto _ : state) {
        // Without this reset the count would add up over the iterations and inflate the item rate
        // below.
        walked = 0;
        for (const torv::Pair<Rule>& pair : pairs.flatten()) {
            benchmark::DoNotOptimize(pair.as_rule());
            ++walked;
        }
        benchmark::DoNotOptimize(walked);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(walked));
}
BENCHMARK(BM_PairsFlat)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
