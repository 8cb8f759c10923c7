/*
 * Checks that Result carries a value through map and and_then, passes an error along unchanged,
 * panics when value() is called on an error, and can hold a move-only value.
 */
#include <torv/result.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "expect_panic.hpp"

namespace {

using Parsed = torv::Result<int, std::string>;

Parsed parse_digit(char c) {
    if (c < '0' || c > '9') return torv::Err(std::string("not a digit: ") + c);
    return torv::Ok(c - '0');
}

TEST(ResultTest, MapAndAndThenPassAnErrorThrough) {
    EXPECT_EQ(parse_digit('4').map([](int n) { return n * 2; }).value(), 8);
    EXPECT_EQ(parse_digit('x').map([](int n) { return n * 2; }).error(), "not a digit: x");

    const auto sum = [](char a, char b) {
        // The first failure decides: for ('y', '3') the error names y.
        return parse_digit(a).and_then([b](int x) {
            return parse_digit(b).map([x](int y) { return x + y; });
        });
    };
    EXPECT_EQ(sum('2', '3').value(), 5);
    EXPECT_EQ(sum('y', '3').error(), "not a digit: y");
    EXPECT_EQ(sum('2', 'z').error(), "not a digit: z");
    EXPECT_PANIC(static_cast<void>(sum('2', 'z').value()), "called value() on an error");
}

TEST(ResultTest, CombinatorsMoveTheValue) {
    using Owned = torv::Result<std::unique_ptr<int>, std::string>;
    Owned owned = torv::Ok(std::make_unique<int>(7));
    const torv::Result<std::string, std::string> text =
        std::move(owned).map([](std::unique_ptr<int> n) { return std::to_string(*n); });
    EXPECT_EQ(text.value(), "7");
}

}  // namespace
