/*
 * Checks templates whose `#name` placeholders are filled from a list of named values, either as a
 * new stream or appended to an existing one. Most tests compare the result with the same code
 * lexed from plain text, so spacing and grouping must match as well as the words. Several also
 * print the result and lex it again. The rest cover when a value is moved or copied, panics on bad
 * templates, writers that fill a placeholder in place, and expansion from several threads at once.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <rust_syntax/builders.hpp>
#include <rust_syntax/lexer.hpp>
#include <rust_syntax/printer.hpp>
#include <rust_syntax/quote.hpp>

#include "expect_panic.hpp"

namespace rust_syntax {
namespace {

TokenStream tokens(const char* text) { return lex(text).value(); }

TEST(Quote, SplicesTreesAndStreams) {
    const TokenStream body = tokens("state.match_string(\"a\")");
    const TokenStream rule = quote<"state.rule(Rule::#name, |state| { #body })">(
        {{"name", raw_ident("a")}, {"body", body}});
    EXPECT_EQ(rule, tokens("state.rule(Rule::r#a, |state| { state.match_string(\"a\") })"));
    // The result nests as any stream does: spliced again, printed, lexed.
    const TokenStream twice = quote<"f(#inner, [#inner]); #empty g">({{"inner", rule}, {"empty", TokenStream()}});
    // `#empty` leaves no trace, so `g` follows the semicolon directly, while `#inner` is written
    // out both times it is named.
    EXPECT_EQ(twice, tokens("f(state.rule(Rule::r#a, |state| { state.match_string(\"a\") }), "
                            "[state.rule(Rule::r#a, |state| { state.match_string(\"a\") })]); g"));
    EXPECT_EQ(lex(print(twice)).value(), twice);
}

// `count` calls `f(0) f(1) ...`: a stream large enough to be taken over rather than copied.
std::string calls(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "f(" + std::to_string(i) + ") ";
    return text;
}

TEST(Quote, TakesOverAStreamPassedAsAnRvalue) {
    const std::string large = calls(500);
    TokenStream body = tokens(large.c_str());
    const TokenStream result = quote<"f(a, [#body], #name)">({{"body", std::move(body)}, {"name", ident("n")}});
    EXPECT_EQ(result, tokens(("f(a, [" + large + "], n)").c_str()));
    // An emptied source shows that the stream was taken over. The equality check above would hold
    // for a copy as well.
    EXPECT_TRUE(body.empty());
    const TokenStream copy = tokens("x(1)");
    // A value spliced twice, or one whose storage holds another value, is copied.
    TokenStream twice = copy;
    // Moving the value into the first `#v` would leave nothing for the second, so even an rvalue
    // has to be written out in full twice.
    EXPECT_EQ(quote<"#v + #v">({{"v", std::move(twice)}}), tokens("x(1) + x(1)"));
    TokenStream outer = copy;
    // The second tree of `x(1)` is the group, so `inner` is a view of the `1` inside storage that
    // `outer` owns.
    const TokenStreamView inner = (*std::next(outer.begin())).stream();
    // `b` still points into the storage handed over as `a`. If that storage were taken while `#a`
    // is filled, `#b` would read moved trees.
    EXPECT_EQ((quote<"#a #b">({{"a", std::move(outer)}, {"b", inner}})), tokens("x(1) 1"));
    // Wrapped level after level, as the generator nests expressions, it keeps every group whole.
    TokenStream nested = tokens("0");
    TokenStream expected = nested;
    // `nested` is moved into each level and `expected` is passed as an lvalue, so the two streams
    // reach the same 200 levels by different routes and must still be equal.
    for (int level = 0; level < 200; ++level) {
        nested = quote<"s.and_then(|state| { #inner }).or_else(|state| { #name })">(
            {{"inner", std::move(nested)}, {"name", raw_ident("r")}});
        expected = quote<"s.and_then(|state| { #inner }).or_else(|state| { #name })">(
            {{"inner", expected}, {"name", raw_ident("r")}});
    }
    EXPECT_EQ(nested, expected);
    EXPECT_EQ(lex(print(nested)).value(), nested);
}

TEST(Quote, NegativeLiteralsAndFixedTemplates) {
    EXPECT_EQ((quote<"state.stack_match_peek_slice(#start, #end, ::torv::MatchDir::BottomToTop)">(
                  {{"start", i32_literal(1)}, {"end", i32_literal(-1)}})),
              tokens("state.stack_match_peek_slice(1i32, -1i32, ::torv::MatchDir::BottomToTop)"));
    EXPECT_EQ(quote<"#[inline] #![allow(x)]">(), tokens("#[inline] #![allow(x)]"));
}

TEST(Quote, PunctuationBeforeAPlaceholderJoinsOnlyPunctuation) {
    EXPECT_EQ(quote<"&#x">({{"x", ident("a")}}), tokens("&a"));
    // The `&` touches the placeholder in the template, so it becomes joint with the `&` that the
    // value starts with. The space in the next template keeps the two apart.
    EXPECT_EQ(quote<"&#x">({{"x", tokens("&a")}}), tokens("&&a"));
    EXPECT_EQ(quote<"& #x">({{"x", tokens("&a")}}), tokens("& &a"));
    // With an empty value nothing follows the `-`, so it must end up spaced as a lone `-` does.
    EXPECT_EQ(quote<"-#x">({{"x", TokenStream()}}), tokens("-"));
}

TEST(Quote, FailsWithoutAValueOrOnTextThatDoesNotLex) {
    EXPECT_PANIC((quote<"a #b c">({{"c", ident("x")}})), "no value for `#b` in the template");
    EXPECT_PANIC(quote<"(">(), "invalid token stream");
}

TEST(QuoteInto, WritersNestTemplatesInOneStream) {
    // Each level wraps the one below it, written in place, as a generator writes nested code.
    TokenStream out = tokens("first;");
    // A std::function, because the lambda calls itself by name. Depth 0 writes the innermost call,
    // and each higher depth writes one `optional` wrapper with a writer as its `#inner`.
    const std::function<void(TokenStream&, int)> level = [&](TokenStream& into, int depth) {
        if (depth == 0) return quote_into<"state.match_string(#text)">(into, {{"text", string_literal("a")}});
        quote_into<"state.optional(|state| { #inner }).or_else(|state| { #name(state) })">(
            into, {{"inner", [&](TokenStream& inner) { level(inner, depth - 1); }}, {"name", raw_ident("r")}});
    };
    // Depth 3 gives three wrappers around one `match_string`, added after the `first;` that is
    // already in the stream.
    level(out, 3);
    const std::string optional = "state.optional(|state| { ";
    const std::string tail = " }).or_else(|state| { r#r(state) })";
    EXPECT_EQ(out, tokens(("first; " + optional + optional + optional + "state.match_string(\"a\")" + tail + tail + tail).c_str()));
    EXPECT_EQ(lex(print(out)).value(), out);
}

TEST(QuoteInto, CopiesViewsOfTheStreamBeingBuilt) {
    // A value written once and then copied from where it stands, as `#v` twice would write it.
    TokenStream out;
    // Positions are kept as slot counts from the start of the stream, so they stay right even if
    // the slots move while the stream grows.
    std::size_t begin = 0;
    std::size_t end = 0;
    quote_into<"f(#once, [#again])">(out, {{"once", [&](TokenStream& into) {
                                                begin = into.slot_count();
                                                into.append(tokens("g(1) + h"));
                                                end = into.slot_count();
                                            }},
                                           {"again", [&](TokenStream& into) {
                                                // This relies on `once` having run before `again`,
                                                // in template order, and on append coping with a
                                                // source that lies in its own destination.
                                                into.append(TokenStreamView(into.first_slot() + begin, into.first_slot() + end));
                                            }}});
    EXPECT_EQ(out, tokens("f(g(1) + h, [g(1) + h])"));
}

TEST(QuoteInto, JoinsPunctuationAsQuoteDoesAndFailsWithoutAValue) {
    TokenStream out;
    quote_into<"&#x">(out, {{"x", tokens("&a")}});
    quote_into<"&#x">(out, {{"x", ident("b")}});
    quote_into<"-#x">(out, {{"x", TokenStream()}});
    // Each call adds to the end of the same stream, and no `&` may join with a token left by an
    // earlier call.
    EXPECT_EQ(out, tokens("&&a &b -"));
    EXPECT_PANIC((quote_into<"a #b c">(out, {{"c", ident("x")}})), "no value for `#b` in the template");
}

TEST(Quote, ExpandsFromManyThreads) {
    std::vector<std::thread> threads;
    // Sized before the threads start and not resized after, so each thread can write its own
    // element through the reference without a lock.
    std::vector<TokenStream> results(8);
    for (std::size_t i = 0; i < results.size(); ++i) {
        threads.emplace_back([&results, i] {
            for (int n = 0; n < 200; ++n) {
                results[i] = quote<"self::#name(state).and_then(|state| { #name(state) })">({{"name", raw_ident("r")}});
            }
        });
    }
    // Joining first makes the threads' writes visible here, and all checks run on the main thread.
    for (auto& thread : threads) thread.join();
    for (const TokenStream& result : results) {
        EXPECT_EQ(result, tokens("self::r#r(state).and_then(|state| { r#r(state) })"));
    }
}

}  // namespace
}  // namespace rust_syntax
