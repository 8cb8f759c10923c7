/*
 * Checks the token containers themselves: equality of trees, the views that iteration and groups
 * give, the debug form, and owned single trees. The last tests cover the storage of a stream as it
 * grows, by taking over a larger stream, by appending to itself, and after reserving room. Streams
 * are mostly made by lexing short texts, so an expected value reads like the code it stands for.
 */
#include <gtest/gtest.h>

#include <string>

#include <rust_syntax/builders.hpp>
#include <rust_syntax/lexer.hpp>

#include "expect_panic.hpp"

namespace rust_syntax {
namespace {

TokenStream tokens(const char* text) { return lex(text).value(); }

TEST(Tokens, EqualityCoversEveryPartOfATree) {
    // Only blanks between tokens differ here, and `::` stays joint on both sides.
    EXPECT_EQ(tokens("a::b { 1u8, \"x\" } 'a"), tokens("a :: b{1u8,\"x\"}\n'a"));
    // Spacing, raw flags, delimiters, suffixes and kinds all count.
    EXPECT_NE(tokens("a::b"), tokens("a: :b"));
    EXPECT_NE(tokens("r#a"), tokens("a"));
    EXPECT_NE(tokens("(a)"), tokens("[a]"));
    EXPECT_NE(tokens("1u8"), tokens("1u16"));
    EXPECT_NE(tokens("'a'"), tokens("\"a\""));
    EXPECT_NE(tokens("(a b)"), tokens("(a) b"));
}

TEST(Tokens, ViewsOfTreesAndGroups) {
    const TokenStream stream = tokens("f(x, r#y) 'q' ;");
    // The four trees are `f`, the parenthesized group, `'q'` and `;`. What is inside the group
    // does not count.
    ASSERT_EQ(stream.size(), 4u);
    auto tree = stream.begin();
    EXPECT_TRUE((*tree).is_ident());
    EXPECT_EQ((*tree).text(), "f");
    const TokenTreeView group = *++tree;
    ASSERT_TRUE(group.is_group());
    EXPECT_EQ(group.delimiter(), Delimiter::Parenthesis);
    EXPECT_EQ(group.stream(), tokens("x, r#y"));
    // The group holds `x`, `,` and `r#y`, so two steps from its start reach the raw identifier.
    EXPECT_TRUE((*std::next(group.stream().begin(), 2)).is_raw());
    EXPECT_EQ((*++tree).literal_kind(), LiteralKind::Char);
    EXPECT_EQ((*++tree).as_char(), ';');
    EXPECT_EQ(++tree, stream.end());
    EXPECT_PANIC((void)group.text(), "the token is not an identifier or a literal");
    EXPECT_PANIC((void)(*stream.begin()).stream(), "the token is not a group");
}

TEST(Tokens, DebugFormShowsJointPunctuationAndGroups) {
    EXPECT_EQ(tokens("state.rule(Rule::r#a, |state| { x }) -> 'a").debug(),
              "state . rule (Rule :: r#a , | state | {x}) -> 'a");
    EXPECT_EQ(group(Delimiter::None, tokens("a + b")).debug(), "«a + b»");
}

TEST(Tokens, OwnedTreesSmallAndLarge) {
    // A name of 100 characters, to hold text far longer than `state` in an owned tree and in its
    // copy.
    const std::string long_name(100, 'n');
    const TokenTree small = ident("state");
    const TokenTree large = ident(long_name);
    const TokenTree copy = large;
    EXPECT_EQ(copy, large);
    EXPECT_EQ(copy.text(), long_name);
    EXPECT_EQ(TokenTree(*tokens("state").begin()), small);
    EXPECT_NE(small, large);
}

TEST(Tokens, AppendingTakesOverALargerStream) {
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "(b) ";
    TokenStream small = tokens("a");
    TokenStream large = tokens(text.c_str());
    small.append(std::move(large));
    EXPECT_EQ(small, tokens(("a " + text).c_str()));
    // The larger stream gives up its storage although it is the one being appended, and `a` must
    // still come first.
    EXPECT_TRUE(large.empty());
    small.append(tokens("e"));
    const TokenStream copy = small;
    EXPECT_EQ(copy, tokens(("a " + text + "e").c_str()));
}

TEST(Tokens, AppendingAStreamToItself) {
    TokenStream stream = tokens("a (b)");
    // Source and destination are one stream, so growing it must not lose the trees still to be
    // copied. The push below does the same with a view of the first tree.
    stream.append(stream);
    EXPECT_EQ(stream, tokens("a (b) a (b)"));
    stream.push(*stream.begin());
    EXPECT_EQ(stream, tokens("a (b) a (b) a"));
}

TEST(Tokens, RoomReservedAheadKeepsTheTreesWhereTheyAre) {
    TokenStream stream = tokens("a (b)");
    stream.reserve(1000);
    const detail::Slot* first = stream.first_slot();
    // Counted before the appends, so the view at the end covers just the original `a (b)`.
    const std::size_t slots = stream.slot_count();
    for (int i = 0; i < 100; ++i) stream.append(tokens("c"));
    EXPECT_EQ(stream.first_slot(), first);
    // The two trees of `a (b)` and 100 single `c` trees.
    EXPECT_EQ(stream.size(), 102u);
    EXPECT_EQ(TokenStreamView(first, first + slots), tokens("a (b)"));
}

}  // namespace
}  // namespace rust_syntax
