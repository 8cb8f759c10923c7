/*
 * Turns the pairs of terminals and brace repetitions into boxed nodes. `read_terminal` picks a
 * reader by rule and wraps its result with `leaf`; `read_counted` takes a node that is already
 * built, reads the counts of the brace form and puts the repetition on top with `wrap`. Numbers
 * outside their range come back as errors located at the number, a literal that can't be decoded
 * throws a `Panic`, and a pair of an unexpected shape ends in `unreachable`.
 */
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "reading.hpp"

namespace torv_meta::parser::reading {

namespace {

// The decimal number of a `number` or `integer` pair, refused with `overflow` when it does not
// fit in T.
template <class T>
torv::Result<T, Errors> read_number(const Pair& pair, const char* overflow) {
    const std::string_view text = pair.as_str();
    // `from_chars` takes an explicit end, which suits a view that need not be null-terminated.
    const char* end = text.data() + text.size();
    T value{};
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (error == std::errc::result_out_of_range)
        return torv::Err(error_at(pair.as_span(), overflow));
    // Overflow is the only failure reported as an error in the grammar text; any other, or
    // characters left over after the number, means that the pair does not hold a number at all.
    if (error != std::errc() || ptr != end) torv::unreachable();
    return torv::Ok(value);
}

// What a repetition count may be: whether it may be zero, and whether it is unrolled into
// copies (and so bounded by MAX_REPEAT_COUNT) or only compared with.
struct CountRule {
    bool zero_allowed;
    bool unrolled;
};

// For {n}, {,n} and the upper count of {n,m}, which give the number of copies: zero would leave no
// expression.
constexpr CountRule nonzero{.zero_allowed = false, .unrolled = true};
// For {n,}: zero is fine because one repeating item remains after the n copies.
constexpr CountRule any_count{.zero_allowed = true, .unrolled = true};
// For the lower count of {n,m}: the upper one sets the number of copies, so this one needs no
// bound beyond u32.
constexpr CountRule compared_minimum{.zero_allowed = true, .unrolled = false};

// A repetition count as `rule` allows it.
torv::Result<std::uint32_t, Errors> read_count(const Pair& number, CountRule rule) {
    // The u32 check comes first, so 4294967296 is refused as an overflow and not as too many
    // repetitions.
    return read_number<std::uint32_t>(number, "number cannot overflow u32")
        .and_then([&](std::uint32_t count) -> torv::Result<std::uint32_t, Errors> {
            if (count == 0 && !rule.zero_allowed)
                return torv::Err(error_at(number.as_span(), "cannot repeat 0 times"));
            // The bound is inclusive: a count equal to MAX_REPEAT_COUNT passes.
            if (rule.unrolled && count > MAX_REPEAT_COUNT)
                return torv::Err(error_at(number.as_span(), "cannot repeat more than " +
                                                                std::to_string(MAX_REPEAT_COUNT) +
                                                                " times"));
            return torv::Ok(count);
        });
}

// A quoted literal's text, decoded and without its quotes; the derive fails with `failure`
// when an escape decodes to nothing.
std::string read_quoted(const Pair& literal, const char* failure) {
    // The text is decoded with its quotes still on, since `unescape` copies anything but a
    // backslash unchanged. For "a\n" in quotes the result is four bytes, and the substring from 1
    // of length 2 keeps the letter and the newline.
    const std::optional<std::string> decoded = unescape(literal.as_str());
    if (!decoded) throw torv::Panic(failure);
    // Without both quotes the subtraction below would wrap around.
    if (decoded->size() < 2) torv::unreachable();
    return decoded->substr(1, decoded->size() - 2);
}

std::string read_string(const Pair& string) {
    return read_quoted(string, "incorrect string literal");
}

// A bound of `PEEK[start..end]`, when one is written.
torv::Result<std::optional<std::int32_t>, Errors> read_peek_bound(
    const std::optional<Pair>& integer) {
    if (!integer) return torv::Ok(std::optional<std::int32_t>());
    return read_number<std::int32_t>(*integer, "number cannot overflow i32")
        .map([](std::int32_t bound) { return std::optional(bound); });
}

// Walks the inner pairs by position: `[`, an optional integer, `..`, an optional integer, `]`. For
// `[1..]` the start is 1 and the next pair after `..` is `]`, so the end stays empty.
Read read_peek_slice(const Pair& pair) {
    Pairs inner = pair.into_inner();
    next_pair(inner);  // `[`
    std::optional<Pair> start;
    if (Pair first = next_pair(inner); first.as_rule() == Rule::integer) {
        start = std::move(first);
        next_pair(inner);  // `..`
    } else if (first.as_rule() != Rule::range_operator) {
        // When there is no start, the pair just taken was `..` itself, so nothing more is skipped
        // in that case.
        torv::unreachable("peek start");
    }
    std::optional<Pair> end;
    if (Pair second = next_pair(inner); second.as_rule() == Rule::integer) {
        end = std::move(second);
    } else if (second.as_rule() != Rule::closing_brack) {
        torv::unreachable("peek end");
    }
    // The end is read only once the start is accepted, so if both overflow the error is at the
    // start. A missing start becomes 0, while a missing end stays empty in the node.
    return read_peek_bound(start).and_then([&](std::optional<std::int32_t> start_bound) {
        return read_peek_bound(end).and_then([&](std::optional<std::int32_t> end_bound) {
            return leaf(tree::PeekSlice{start_bound.value_or(0), end_bound}, pair.as_span());
        });
    });
}

// The numbers of the brace form `op` in order: the first of {n}, {n,}, {,n} and {n,m}, and
// the second of {n,m}.
struct BraceNumbers {
    Pair first;
    std::optional<Pair> second;
};

BraceNumbers brace_numbers(const Pair& op) {
    Pairs inner = op.into_inner();
    std::optional<Pair> first;
    std::optional<Pair> second;
    while (std::optional<Pair> part = inner.next()) {
        // Braces and commas are skipped, so one loop serves the four forms; the first number fills
        // `first`, a later one `second`.
        if (part->as_rule() != Rule::number) continue;
        (first ? second : first) = std::move(part);
    }
    if (!first) torv::unreachable("brace number");
    return BraceNumbers{std::move(*first), std::move(second)};
}

// The repetition `Kind` over `node` with the one count of the brace form `op`.
template <template <class> class Kind>
Read counted(Built node, const torv::Span& span, const Pair& op, CountRule rule) {
    // The node is moved only after the count is accepted; a refused count drops it together with
    // this call.
    return read_count(brace_numbers(op).first, rule).and_then([&](std::uint32_t count) {
        return wrap<Kind>(std::move(node), span, count);
    });
}

}  // namespace

Read read_terminal(const Pair& pair) {
    switch (pair.as_rule()) {
        // This form is recognized and refused with a located error, unlike an unknown rule, which
        // ends in `unreachable` below.
        case Rule::_push_literal:
            return torv::Err(
                error_at(pair.as_span(), "PUSH_LITERAL requires feature grammar-extras"));
        case Rule::peek_slice: return read_peek_slice(pair);
        case Rule::identifier:
            return leaf(tree::Identifier{std::string(pair.as_str())}, pair.as_span());
        case Rule::string: return leaf(tree::Literal{read_string(pair)}, pair.as_span());
        case Rule::insensitive_string: {
            // The inner pair is the quoted string alone, so it decodes just as a plain string
            // does.
            Pairs inner = pair.into_inner();
            return leaf(tree::InsensitiveLiteral{read_string(next_pair(inner))}, pair.as_span());
        }
        // The node's span is rebuilt from the two literals, from the start of the first to the end
        // of the last, instead of taken from the pair.
        case Rule::range: {
            Pairs inner = pair.into_inner();
            const Pair first = next_pair(inner);
            next_pair(inner);  // `..`
            const Pair last = next_pair(inner);
            std::string start = read_quoted(first, "incorrect char literal");
            return leaf(tree::Range{std::move(start), read_quoted(last, "incorrect char literal")},
                        span_between(first.as_span().start(), last.as_span()));
        }
        default:
            torv::unreachable("other rule: " + std::string(grammar::rule_name(pair.as_rule())));
    }
}

// Each form pairs its node kind with the rule for its count; `{n,m}` has two counts and so can't
// go through `counted`.
Read read_counted(Built node, const Pair& op, const torv::Span& span) {
    switch (op.as_rule()) {
        case Rule::repeat_exact:
            return counted<tree::RepeatExact>(std::move(node), span, op, nonzero);
        case Rule::repeat_min:
            return counted<tree::RepeatMin>(std::move(node), span, op, any_count);
        case Rule::repeat_max:
            return counted<tree::RepeatMax>(std::move(node), span, op, nonzero);
        case Rule::repeat_min_max: {
            const BraceNumbers numbers = brace_numbers(op);
            return read_count(numbers.first, compared_minimum).and_then([&](std::uint32_t min) {
                // `brace_numbers` guarantees only the first number; the dereference relies on a
                // `repeat_min_max` pair holding two. With `{0,0}` the minimum passes and the
                // maximum is refused.
                return read_count(*numbers.second, nonzero).and_then([&](std::uint32_t max) {
                    return wrap<tree::RepeatMinMax>(std::move(node), span, min, max);
                });
            });
        }
        default: torv::unreachable("node: " + std::string(grammar::rule_name(op.as_rule())));
    }
}

}  // namespace torv_meta::parser::reading
