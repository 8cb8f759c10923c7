// Walking every pair of a parse of one million tokens, through nested views and flattened.
#include <benchmark/benchmark.h>

#include <torv/iterators/flat_pairs.hpp>
#include <torv/iterators/pairs.hpp>

#include <cstddef>
#include <memory>
#include <string>

namespace {

enum class Rule { list, item, key, value };

[[maybe_unused]] std::string_view rule_name(Rule rule) {
    switch (rule) {
        case Rule::list: return "list";
        case Rule::item: return "item";
        case Rule::key: return "key";
        case Rule::value: return "value";
    }
    return "?";
}

using Queue = torv::iterators::TokenQueue<Rule>;
using Token = torv::QueueableToken<Rule>;

constexpr std::size_t items = 166666;  // 1 + 3 * items pairs: 1000000 tokens

// The queue that a list of `key=value,` items leaves, with the input it spans.
struct Parse {
    std::string input;
    std::shared_ptr<const Queue> queue;
};

const Parse& parse() {
    static const Parse parsed = [] {
        Parse result;
        for (std::size_t i = 0; i < items; ++i) result.input += "k=v,";
        auto queue = std::make_shared<Queue>();
        queue->reserve(2 * (1 + 3 * items));
        queue->push_back(Token::start(2 * 3 * items + 1, 0));
        for (std::size_t i = 0; i < items; ++i) {
            const std::size_t at = queue->size();
            const std::size_t pos = 4 * i;
            queue->push_back(Token::start(at + 5, pos));
            queue->push_back(Token::start(at + 2, pos));
            queue->push_back(Token::end(at + 1, Rule::key, pos + 1));
            queue->push_back(Token::start(at + 4, pos + 2));
            queue->push_back(Token::end(at + 3, Rule::value, pos + 3));
            queue->push_back(Token::end(at, Rule::item, pos + 4));
        }
        queue->push_back(Token::end(0, Rule::list, result.input.size()));
        result.queue = std::move(queue);
        return result;
    }();
    return parsed;
}

torv::Pairs<Rule> top_pairs() {
    const Parse& parsed = parse();
    return torv::Pairs<Rule>(parsed.queue, parsed.input, nullptr, 0, parsed.queue->size());
}

std::size_t walk_nested(torv::Pairs<Rule> pairs) {
    std::size_t count = 0;
    for (const torv::Pair<Rule>& pair : pairs) {
        benchmark::DoNotOptimize(pair.as_rule());
        count += 1 + walk_nested(pair.into_inner());
    }
    return count;
}

void BM_PairsNested(benchmark::State& state) {
    const torv::Pairs<Rule> pairs = top_pairs();
    std::size_t walked = 0;
    for (auto _ : state) {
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
