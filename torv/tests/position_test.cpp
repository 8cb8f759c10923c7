/*
 * Checks Position, a cursor over UTF-8 text, and Span, a range of it. Offsets count bytes, while
 * skips and columns count characters. Moving operations return a bool and change the position they
 * are called on, so the tests look at both: a failed match or skip leaves the position alone, but
 * a failed search moves it to the end. The make functions give an empty result for a bad offset,
 * and the tables dereference that result, so their rows must use valid offsets.
 */
#include <torv/position.hpp>
#include <torv/span.hpp>

#include <gtest/gtest.h>

#include "expect_panic.hpp"

#include <string>
#include <vector>

namespace torv {
namespace {

using LineCol = std::pair<std::size_t, std::size_t>;

TEST(Position, MakeChecksBoundsAndCharacterBoundaries) {
    // Three bytes long, so 3, the end, is still a valid position and 4 is not.
    const std::string_view input = "a\xC3\xA9";  // "aé"
    EXPECT_TRUE(Position::make(input, 0));
    EXPECT_TRUE(Position::make(input, 1));
    EXPECT_FALSE(Position::make(input, 2));  // inside the two-byte character
    EXPECT_TRUE(Position::make(input, 3));
    EXPECT_FALSE(Position::make(input, 4));
}

TEST(Position, LineColAndLineOf) {
    struct Case {
        std::string_view input;
        std::size_t pos;
        LineCol line_col;
        std::string_view line;
    };
    const std::vector<Case> cases = {
        {"", 0, {1, 1}, ""},
        {"ab\ncd", 3, {2, 1}, "cd"},
        {"ab\ncd", 2, {1, 3}, "ab\n"},
        {"ab\ncd", 5, {2, 3}, "cd"},
        {"a\r\nb", 3, {2, 1}, "b"},
        {"a\r\nb", 2, {1, 3}, "a\r\n"},
        {"a\rb", 3, {1, 4}, "a\rb"},
        {"\xC3\xA9\tx", 3, {1, 3}, "\xC3\xA9\tx"},
        {"ab\n", 3, {2, 1}, ""},
        {"x\n\ny", 2, {2, 1}, "\n"},
    };
    for (const Case& c : cases) {
        const Position position = *Position::make(c.input, c.pos);
        EXPECT_EQ(position.line_col(), c.line_col) << c.input << " @" << c.pos;
        EXPECT_EQ(position.line_of(), c.line) << c.input << " @" << c.pos;
    }
}

TEST(Position, OutOfBoundsPanics) {
    // new_internal takes the offset unchecked, which is how a position of 3 can exist in a
    // two-byte input; make would refuse it.
    const Position position = Position::new_internal("ab", 3);
    EXPECT_PANIC((void)position.line_col(), "position out of bounds");
    EXPECT_PANIC((void)position.line_of(), "position out of bounds");
}

TEST(Position, SpanOfDifferentInputsPanics) {
    // Two strings with equal text but separate buffers: inputs are told apart by where they lie
    // and not by what they say.
    const std::string first = "same text";
    const std::string second = "same text";
    const Position a = Position::from_start(first);
    const Position b = Position::from_start(second);
    EXPECT_PANIC((void)a.span(b), "span created from positions from different inputs");
    // The same address with another length is another input too.
    EXPECT_PANIC((void)a.span(Position::from_start(std::string_view(first).substr(0, 4))),
                 "span created from positions from different inputs");
    const Span span = a.span(*Position::make(first, 4));
    EXPECT_EQ(span.as_str(), "same");
}

TEST(Position, MatchPrimitives) {
    const std::string_view input = "ab\xC3\xA9";
    Position position = Position::from_start(input);
    // match_char only looks, so the position is still 0 afterwards. match_string and match_range
    // move past what they match.
    EXPECT_TRUE(position.match_char(U'a'));
    EXPECT_EQ(position.pos(), 0u);
    EXPECT_FALSE(position.match_string("abc"));
    EXPECT_TRUE(position.match_string("a"));
    EXPECT_EQ(position.pos(), 1u);
    EXPECT_FALSE(position.match_range(U'a', U'a'));
    EXPECT_TRUE(position.match_range(U'b', U'b'));
    EXPECT_TRUE(position.match_range(U'\u00E0', U'\u00FF'));
    EXPECT_EQ(position.pos(), 4u);
    EXPECT_TRUE(position.at_end());
    // At the end there is no character left to test, so even the full range fails, while the empty
    // string still matches.
    EXPECT_FALSE(position.match_range(0, 0x10FFFF));
    EXPECT_FALSE(position.match_char(U'a'));
    EXPECT_TRUE(position.match_string(""));
    EXPECT_FALSE(position.match_string("x"));
}

// Past ASCII, a valid character and a byte that is not UTF-8 (U+FFFD, one byte) both lie above
// every ASCII range.
TEST(Position, MatchRangeBeyondAscii) {
    struct Case {
        std::string_view input;
        char32_t low, high;
        std::size_t end;  // 0: no match
    };
    // Both bounds are inclusive, as the range up to 0xE9 shows for that very character. A sequence
    // that is cut short counts as U+FFFD for its first byte alone, so the match ends at 1 and the
    // second byte is left.
    const Case cases[] = {
        {"\xC3\xA9", 0x20, 0x7F, 0}, {"\xC3\xA9", 0x00, 0xE9, 2},     {"\xC3\xA9", 0xEA, 0x10FFFF, 0},
        {"\xFF", 0x00, 0x7F, 0},     {"\xFF", 0x80, 0x10FFFF, 1},     {"\xFF", 0xFFFD, 0xFFFD, 1},
        {"\xE2\x82", 0x00, 0x7F, 0}, {"\xE2\x82", 0xFFFD, 0xFFFD, 1},
    };
    for (const Case& c : cases) {
        Position position = Position::from_start(c.input);
        SCOPED_TRACE(std::string(c.input) + " in " + std::to_string(c.low) + ".." + std::to_string(c.high));
        EXPECT_EQ(position.match_range(c.low, c.high), c.end != 0);
        EXPECT_EQ(position.pos(), c.end);
    }
}

// Literals of every length up to past the widest word compare: a mismatch at any byte fails
// and leaves the position, and a literal longer than the rest of the input fails.
TEST(Position, MatchStringComparesEveryByte) {
    const std::string input = "xabcdefghijklmnop";
    for (std::size_t length = 1; length <= 12; ++length) {
        const std::string literal = input.substr(1, length);
        Position position = *Position::make(input, 1);
        EXPECT_TRUE(position.match_string(literal)) << length;
        EXPECT_EQ(position.pos(), 1 + length);
        for (std::size_t at = 0; at < length; ++at) {
            std::string wrong = literal;
            wrong[at] = '#';
            Position unmoved = *Position::make(input, 1);
            EXPECT_FALSE(unmoved.match_string(wrong)) << length << " " << at;
            EXPECT_EQ(unmoved.pos(), 1u);
        }
        // Leaves one byte fewer than the literal needs: for length 12 in the 17 bytes of input the
        // position is 6, with 11 bytes to go.
        Position near_end = *Position::make(input, input.size() - length + 1);
        EXPECT_FALSE(near_end.match_string(literal)) << length;
    }
}

// Runs of ASCII are skipped several bytes at a time; the count stays one of characters.
TEST(Position, LongSkipsCountCharacters) {
    const std::string input = "abcdefgh\xC3\xA9ijklmnopqrstuvw\xE2\x82\xACxyz";  // 28 characters
    struct Case {
        std::size_t from;
        std::size_t count;
        bool moved;
        std::size_t to;
    };
    // The two-byte character lies at 8 to 10 and the three-byte one at 25 to 28. Nine characters
    // from 0 therefore end at 10, and 25 end at 28. Asking for 29 is one too many, and the
    // position does not move at all.
    const std::vector<Case> cases = {
        {0, 8, true, 8},    {0, 9, true, 10},   {0, 24, true, 25},  {0, 25, true, 28},
        {0, 28, true, 31},  {0, 29, false, 0},  {1, 16, true, 18},  {10, 15, true, 25},
        {10, 16, true, 28}, {28, 3, true, 31},  {28, 4, false, 28},
    };
    for (const Case& c : cases) {
        Position position = *Position::make(input, c.from);
        EXPECT_EQ(position.skip(c.count), c.moved) << c.from << " " << c.count;
        EXPECT_EQ(position.pos(), c.moved ? c.to : c.from) << c.from << " " << c.count;
    }
}

TEST(Position, SkipAndSkipBack) {
    const std::string_view input = "a\xC3\xA9z";
    Position position = *Position::make(input, 1);
    // Only two characters follow offset 1, and a skip that cannot be completed takes none of them.
    EXPECT_FALSE(position.skip(3));
    EXPECT_EQ(position.pos(), 1u);
    EXPECT_TRUE(position.skip(0));
    EXPECT_TRUE(position.skip(2));
    EXPECT_TRUE(position.at_end());
    // Three characters lie before offset 4, so going back four fails. Going back two passes z and
    // the two-byte character and lands on 1.
    EXPECT_FALSE(position.skip_back(4));
    EXPECT_EQ(position.pos(), 4u);
    EXPECT_TRUE(position.skip_back(2));
    EXPECT_EQ(position.pos(), 1u);
    EXPECT_TRUE(position.skip_back(1));
    EXPECT_TRUE(position.at_start());
}

TEST(Position, SkipUntil) {
    struct Case {
        std::string_view input;
        std::size_t from;
        std::vector<std::string_view> texts;
        bool found;
        std::size_t pos;
    };
    const std::string long_text = std::string(1000, 'x') + "*/" + std::string(10, 'y');
    // Every star could begin the text, but only the one at 5000 is followed by the slash.
    const std::string dense = std::string(5000, '*') + "*/";
    // The earliest offset wins, whatever the order of the texts: "y" and "-" stop at 2 in "xx-yy".
    // With no texts nothing is found. A lone empty text is found even at the end, but beside
    // another text it is not, since the end is not tested then.
    const std::vector<Case> cases = {
        {"xx-yy", 0, {"-", "+"}, true, 2},
        {"xx-yy", 0, {"+", "#"}, false, 5},
        {"xx-yy", 0, {}, false, 5},
        {"xx-yy", 1, {""}, true, 1},
        {"xx-yy", 5, {""}, true, 5},
        {"xx-yy", 5, {"", "x"}, false, 5},
        {"xx-yy", 0, {"", "y"}, true, 0},
        {"xx-yy", 0, {"a", "b", "y"}, true, 3},
        {"xx-yy", 0, {"y", "-"}, true, 2},
        {"xx-yy", 0, {"-y", "-"}, true, 2},
        {"xx-yy", 0, {"yy"}, true, 3},
        {"xx-yy", 4, {"yy"}, false, 5},
        {"xx-yy", 0, {"a", "b", "c", "y"}, true, 3},
        {long_text, 0, {"*/"}, true, 1000},
        {long_text, 0, {"\"", "*/"}, true, 1000},
        {long_text, 0, {"\"", "\\", "y"}, true, 1002},
        {dense, 0, {"*/"}, true, 5000},
        {dense, 0, {"*/", "a"}, true, 5000},
        {"a\xC3\xA9\xC3\xA9", 0, {"\xC3\xA9", "q", "r", "s"}, true, 1},
    };
    for (const Case& c : cases) {
        Position position = *Position::make(c.input, c.from);
        EXPECT_EQ(position.skip_until(c.texts), c.found) << c.input.substr(0, 20) << " from " << c.from;
        EXPECT_EQ(position.pos(), c.pos) << c.input.substr(0, 20) << " from " << c.from;
    }
}

TEST(Position, SkipUntilBasicNeverTestsTheEnd) {
    Position position = *Position::make("ab", 2);
    // skip_until finds this lone empty text at the end; the basic search tests only offsets before
    // the end and returns false.
    const std::vector<std::string_view> texts = {""};
    EXPECT_FALSE(position.skip_until_basic(texts));
    EXPECT_EQ(position.pos(), 2u);
}

TEST(Span, MakeChecksBounds) {
    const std::string_view input = "a\xC3\xA9";
    EXPECT_TRUE(Span::make(input, 0, 3));
    // The three refusals have different reasons: 2 lies inside the two-byte character, an end of 0
    // comes before a start of 1, and 4 is past the end.
    EXPECT_FALSE(Span::make(input, 2, 3));
    EXPECT_FALSE(Span::make(input, 1, 0));
    EXPECT_FALSE(Span::make(input, 0, 4));
    EXPECT_EQ(Span::make(input, 1, 3)->as_str(), "\xC3\xA9");
}

TEST(Span, Lines) {
    struct Case {
        std::string_view input;
        std::size_t start, end;
        std::vector<std::string_view> lines;
    };
    // Lines come back whole even where the span covers only part of them: 4 to 5 in "ab\ncd" gives
    // "cd". A line whose first byte is at the end of the span is included, as for 0 to 3, but no
    // line begins at the end of the input.
    const std::vector<Case> cases = {
        {"ab\ncd", 0, 3, {"ab\n", "cd"}},
        {"ab\ncd", 0, 2, {"ab\n"}},
        {"ab\ncd", 5, 5, {}},
        {"ab\ncd", 4, 5, {"cd"}},
        {"", 0, 0, {}},
        {"ab\n", 0, 3, {"ab\n"}},
        {"a\nb\nc\n", 2, 3, {"b\n"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string_view> lines;
        for (std::string_view line : Span::make(c.input, c.start, c.end)->lines()) lines.push_back(line);
        EXPECT_EQ(lines, c.lines) << c.input << " " << c.start << ".." << c.end;
    }
    std::vector<std::size_t> starts;
    for (const Span& line : Span::make("ab\ncd", 0, 3)->lines_span()) starts.push_back(line.start());
    EXPECT_EQ(starts, (std::vector<std::size_t>{0, 3}));
}

}  // namespace
}  // namespace torv
