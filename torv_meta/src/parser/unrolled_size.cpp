/*
 * Works out by arithmetic, without building any copies, how many nodes a rule body gains when its
 * repetitions are unrolled. `add_unrolled_size` searches the body for the outermost such
 * repetitions, `measure` sizes each one from the leaves up, and the growth goes into the caller's
 * running total. All sums and products saturate, so nested counts can't wrap around to a small
 * number and slip under the limit.
 */
#include "unrolled_size.hpp"

#include <algorithm>
#include <span>
#include <string>
#include <type_traits>
#include <variant>

#include <torv_meta/parser.hpp>
#include <torv_meta/walk_stack.hpp>

namespace torv_meta::parser {
namespace {

// Sizes are counted in tree nodes and saturate far above any bound.
constexpr std::uint64_t saturated = std::uint64_t{1} << 62;

// With both operands at most `saturated`, the sum is at most 2^63 and fits before it is cut.
std::uint64_t add(std::uint64_t a, std::uint64_t b) { return std::min(a + b, saturated); }

std::uint64_t times(std::uint64_t a, std::uint64_t b) {
    // Dividing first tests for overflow without causing it.
    return b != 0 && a > saturated / b ? saturated : a * b;
}

struct Sizes {
    std::uint64_t written;   // nodes as written
    std::uint64_t unrolled;  // nodes once every repetition below is unrolled
};

template <class K>
constexpr bool unrolls = std::is_same_v<K, tree::RepeatOnce<ParserNode>> ||
                         std::is_same_v<K, tree::RepeatExact<ParserNode>> ||
                         std::is_same_v<K, tree::RepeatMin<ParserNode>> ||
                         std::is_same_v<K, tree::RepeatMax<ParserNode>> ||
                         std::is_same_v<K, tree::RepeatMinMax<ParserNode>>;

// The nodes of a chain of `items` items of `item` nodes each, `optional` of them wrapped in an
// Optional: the items and the Sequence nodes that join them.
std::uint64_t chain(std::uint64_t items, std::uint64_t item, std::uint64_t optional) {
    // `items` must be at least 1, or the unsigned subtraction wraps. Three items of one node each,
    // none optional, give 3 + 0 + 2 = 5.
    return add(add(times(items, item), optional), items - 1);
}

// Both sizes are carried up together. In `(a{3}){2}` the inner repetition has 2 nodes written and
// 5 unrolled, so the outer one has 3 written and 2 * 5 + 1 = 11 unrolled: nested counts multiply.
Sizes measure(const ParserNode& node) {
    return tree::fold_bottom_up<Sizes>(node, [](const ParserNode& each, std::span<const Sizes> children) {
        return std::visit(
            [&](const auto& kind) -> Sizes {
                using K = std::remove_cvref_t<decltype(kind)>;
                if constexpr (requires { kind.lhs; }) {
                    const Sizes lhs = children[0];
                    const Sizes rhs = children[1];
                    return {add(add(lhs.written, rhs.written), 1), add(add(lhs.unrolled, rhs.unrolled), 1)};
                } else if constexpr (requires { kind.inner; }) {
                    const Sizes inner = children[0];
                    const std::uint64_t e = inner.unrolled;
                    // Other kinds with one child, such as an Optional or a predicate, stay a
                    // single node over the unrolled child.
                    std::uint64_t unrolled = add(e, 1);
                    if constexpr (std::is_same_v<K, tree::RepeatOnce<ParserNode>>) {
                        unrolled = add(add(e, e), 2);  // Sequence(e, Repeat(e))
                    } else if constexpr (std::is_same_v<K, tree::RepeatExact<ParserNode>>) {
                        unrolled = chain(kind.count, e, 0);
                    } else if constexpr (std::is_same_v<K, tree::RepeatMin<ParserNode>>) {
                        // Widened before adding 1, so that the largest 32-bit count doesn't wrap
                        // to 0.
                        unrolled = chain(std::uint64_t{kind.count} + 1, e, 1);  // the last one repeats
                    } else if constexpr (std::is_same_v<K, tree::RepeatMax<ParserNode>>) {
                        unrolled = chain(kind.count, e, kind.count);
                    } else if constexpr (std::is_same_v<K, tree::RepeatMinMax<ParserNode>>) {
                        // For `{2,5}` over a leaf, 5 items, 3 of them optional, and 4 joins make
                        // 12 nodes. Capping the minimum at the maximum keeps the subtraction from
                        // wrapping.
                        unrolled = chain(kind.max, e, kind.max - std::min(kind.min, kind.max));
                    }
                    return {add(inner.written, 1), unrolled};
                } else {
                    return {1, 1};
                }
            },
            each.expr);
    });
}

}  // namespace

std::optional<torv::Error<grammar::Rule>> add_unrolled_size(const ParserNode& body,
                                                            std::uint64_t& total) {
    // The outermost repetitions that unroll, in pre-order; what lies below one is measured with
    // it.
    WalkStack<const ParserNode*, 64> pending;
    pending.push_back(&body);
    while (!pending.empty()) {
        const ParserNode& node = *pending.back();
        pending.pop_back();
        const bool unrolling = std::visit(
            [](const auto& kind) { return unrolls<std::remove_cvref_t<decltype(kind)>>; }, node.expr);
        if (!unrolling) {
            // Only here does the search go deeper; descending below a measured repetition would
            // count its contents twice.
            tree::push_children(node, pending, [](const ParserNode* child) { return child; });
            continue;
        }
        const Sizes sizes = measure(node);
        // Unrolling can also shrink the tree: `a{1}` is 2 nodes written and 1 unrolled. The
        // minimum turns that into 0 instead of a wrapped difference. `a{3}` adds 5 - 2 = 3.
        total = add(total, sizes.unrolled - std::min(sizes.unrolled, sizes.written));
        if (total <= MAX_UNROLLED_EXPRESSIONS) continue;
        return torv::Error<grammar::Rule>::new_from_span(
            torv::ErrorVariant<grammar::Rule>::custom(
                "repetitions unroll into more than " + std::to_string(MAX_UNROLLED_EXPRESSIONS) +
                " copied expressions"),
            node.span);
    }
    return std::nullopt;
}

}  // namespace torv_meta::parser
