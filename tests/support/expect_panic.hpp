#pragma once

#include <gtest/gtest.h>

#include <string>

#include <torv/panic.hpp>

// Expects `statement` to throw torv::Panic with exactly `message`.
#define EXPECT_PANIC(statement, message)                                              \
    do {                                                                              \
        try {                                                                         \
            statement;                                                                \
            ADD_FAILURE() << "expected a panic with \"" << (message) << "\"";         \
        } catch (const ::torv::Panic& panic_) {                                       \
            EXPECT_EQ(std::string(panic_.what()), std::string(message));              \
        }                                                                             \
    } while (false)
