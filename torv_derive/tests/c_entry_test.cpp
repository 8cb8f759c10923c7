/*
 * Drives the derive's C functions from C++ and compares their outcomes with the source that the
 * generator prints or with exact messages. Most outputs pass through one helper that checks the
 * text, copies it and frees it, so the tests compare plain values. Grammar files are written
 * before the derive is called, because it reads them during the call. The threaded test repeats
 * good and failing items at once and checks them against later calls on one thread.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <rust_syntax/lexer.hpp>
#include <rust_syntax/printer.hpp>
#include <torv/panic.hpp>
#include <torv_derive/torv_derive.h>
#include <torv_generator/lib.hpp>

#include "manifest_dir.hpp"
#include "meta_grammar.hpp"
#include "output.hpp"

namespace {

struct Outcome {
    bool failed;
    std::string text;

    friend bool operator==(const Outcome&, const Outcome&) = default;
};

// Takes over the buffer: the struct comes by value but holds the caller's pointer, so the caller
// must not free its own copy afterwards.
Outcome outcome(torv_derive_output output) {
    EXPECT_NE(output.text, nullptr);
    Outcome result{output.failed != 0, output.text == nullptr ? "" : std::string(output.text, output.length)};
    if (output.text != nullptr) {
        EXPECT_EQ(std::strlen(output.text), output.length) << "a NUL after the text";
    }
    torv_derive_free(&output);
    return result;
}

Outcome derived(const std::string& item, bool include_grammar = true) {
    return outcome(torv_derive(item.data(), item.size(), include_grammar ? 1 : 0));
}

Outcome failure(const std::string& message) { return {true, message}; }

// The derive's output for `item`, printed.
std::string printed(const std::string& item, bool include_grammar) {
    return rust_syntax::print(torv_generator::derive_parser(rust_syntax::lex(item).value(), include_grammar));
}

using CEntry = ManifestDir;

TEST_F(CEntry, TheGeneratedSourceOneItemALine) {
    write("src/g.torv", "a = { \"a\" ~ EOI }\n");
    const std::string item = "#[derive(Parser)]\n#[grammar = \"g.torv\"]\npub struct P;";
    const Outcome with = derived(item);
    ASSERT_FALSE(with.failed) << with.text;
    EXPECT_EQ(with.text, printed(item, true));
    // The constant must be the whole first line and name the path below src/, as the test writes
    // g.torv only there.
    EXPECT_EQ(with.text.substr(0, with.text.find('\n')),
              "#[allow(non_upper_case_globals)] const _TORV_GRAMMAR_P: [&'static str; 1usize] = [include_str!(\"" +
                  (root_ / "src/g.torv").string() + "\")];");
    EXPECT_EQ(derived(item, false), (Outcome{false, printed(item, false)}));
}

TEST_F(CEntry, EveryFailureIsAMessage) {
    write("src/g.torv", "a = { \"a\" }\n");
    struct Case {
        std::string item;
        std::string message;
    };
    const Case cases[] = {
        {"struct P { \"", "the item is not Rust source text: 1:12: unterminated double quote string"},
        {"/// caf\xc3\n#[grammar_inline = \"a = { \\\"a\\\" }\"] struct P;",
         "the item is not Rust source text: 1:8: invalid UTF-8"},
        {"", "called `Result::unwrap()` on an `Err` value: Error(\"expected `struct`, `enum` or `union`\")"},
        {"#[grammar(\"g.torv\")] struct P;", "grammar attribute must be of the form `grammar = \"...\"`"},
        {"#[grammar = \"missing.torv\"] struct P;",
         "error opening \"missing.torv\": No such file or directory (os error 2)"},
        {"#[grammar = \"g.torv\"] #[grammar_inline = \"b = { a ~ c }\"] struct P;",
         "grammar error\n\n --> 2:11\n  |\n2 | b = { a ~ c }\n  |           ^\n  |\n  = rule c is undefined"},
        {"#[grammar_inline = \"crate = { \\\"a\\\" }\"] struct P;", "`crate` cannot be a raw identifier"},
    };
    for (const Case& c : cases) EXPECT_EQ(derived(c.item), failure(c.message)) << c.item;
    // Index 2 is the empty item, and a null pointer of length 0 must fare the same; reordering the
    // cases means changing this index.
    EXPECT_EQ(outcome(torv_derive(nullptr, 0, 1)), failure(cases[2].message));
    EXPECT_EQ(outcome(torv_derive(nullptr, 3, 1)), failure("the item is a null pointer with a length"));
}

TEST(CEntryFailure, ExceptionsOtherThanPanicsBecomeMessages) {
    const auto failure_of = [](auto exception) {
        try {
            throw exception;
        } catch (...) {
            // current_failure rethrows, so it has to be called while this handler is active.
            return outcome(c_entry::current_failure());
        }
    };
    EXPECT_EQ(failure_of(torv::Panic("its message")), failure("its message"));
    EXPECT_EQ(failure_of(std::length_error("vector::reserve")), failure("internal error: vector::reserve"));
    EXPECT_EQ(failure_of(42), failure("internal error: unknown exception"));
}

TEST(CEntryFree, LeavesTheOutputEmpty) {
    torv_derive_output output = torv_derive("x", 1, 1);
    torv_derive_free(&output);
    EXPECT_EQ(output.text, nullptr);
    EXPECT_EQ(output.length, 0u);
    torv_derive_free(&output);
    torv_derive_free(nullptr);
}

// Run alone too (see CMakeLists.txt), so that the process-wide values are first built here, by
// threads that start at once.
TEST_F(CEntry, CallsOnSeveralThreadsAtOnce) {
    write("g.torv", "a = { \"a\" ~ ASCII_DIGIT+ ~ EOI }\n");
    const std::vector<std::string> items{
        "#[derive(Parser)] #[grammar = \"g.torv\"] struct A;",
        "#[grammar_inline = r####\"" + meta_grammar_text() + "\"####] struct Meta;",
        "#[grammar_inline = \"a = { b }\"] struct Undefined;",
        "#[grammar = \"missing.torv\"] struct Missing;",
        "fn f() {}",
    };
    constexpr std::size_t thread_count = 8;
    // One slot for each thread, made before any of them starts, so that no thread touches
    // another's vector and none needs a lock.
    std::vector<std::vector<Outcome>> results(thread_count);
    {
        // A jthread joins when it is destroyed, so the end of this block waits for the threads
        // before the results are read.
        std::vector<std::jthread> threads;
        for (std::size_t t = 0; t < thread_count; ++t) {
            threads.emplace_back([&, t] {
                for (std::size_t round = 0; round < 4; ++round)
                    for (std::size_t i = 0; i < items.size(); ++i) results[t].push_back(derived(items[(i + t) % items.size()]));
            });
        }
    }
    for (std::size_t t = 0; t < thread_count; ++t) {
        ASSERT_EQ(results[t].size(), 4 * items.size());
        // Each thread's items are shifted by its number, and the index repeats that shift: for
        // thread 3, result 7 belongs to item (7 % 5 + 3) % 5 = 0.
        for (std::size_t k = 0; k < results[t].size(); ++k)
            EXPECT_EQ(results[t][k], derived(items[(k % items.size() + t) % items.size()])) << "thread " << t;
    }
    // Thread 0 starts unshifted with the two items that must succeed; the comparison alone would
    // also accept the same failure on both sides.
    EXPECT_FALSE(results[0][0].failed);
    EXPECT_FALSE(results[0][1].failed);
}

}  // namespace
