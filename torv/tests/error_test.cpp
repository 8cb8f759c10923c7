/*
 * Pins down the exact text of error reports and the members behind them. A table pairs inputs and
 * byte offsets with the reports expected, and later tests cover message wording, renamed rules,
 * malformed bytes and the window cut from long lines. The last one draws random texts and requires
 * a report made with a LineIndex to equal the one made by walking the input, so the walk serves as
 * the reference.
 */
#include <torv/error.hpp>
#include <torv/iterators/line_index.hpp>
#include <torv/utf8.hpp>

#include <random>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "expect_panic.hpp"

namespace torv {
namespace {

// The values run from 0 without gaps and index the table in rule_name, so both lists must keep the
// same order and length.
enum class Rule : unsigned char { a, b, c, d, x, y };

std::string_view rule_name(Rule rule) {
    static constexpr std::string_view names[] = {"a", "b", "c", "d", "x", "y"};
    return names[static_cast<std::size_t>(rule)];
}

using Variant = ErrorVariant<Rule>;
using Rules = std::vector<Rule>;

const Variant custom_message = Variant::custom("message");

// Puts a line feed between rows and none after the last. An empty row in the middle gives a blank
// line, but as the first row it would leave no trace, since the feed depends on text being there
// already.
std::string rows(std::initializer_list<std::string_view> lines) {
    std::string out;
    for (std::string_view line : lines) {
        if (!out.empty()) out += '\n';
        out += line;
    }
    return out;
}

// Owns its input, so positions and spans made from it stay valid while the case runs. Equal start
// and end is still a span error.
struct ReportCase {
    std::string_view name;
    std::string input;
    std::size_t start;
    std::optional<std::size_t> end;  // absent: an error at the position `start`
    Variant variant;
    std::string report;
};

std::string twelve_lines() {
    std::string input = "ab";
    for (int i = 1; i < 12; ++i) input += "\nab";
    return input;
}

// The marker normally covers the columns from the start up to but not including the end: 9 to 14
// is columns 10 to 15, five characters, drawn as ^---^. A position error draws ^--- instead. If
// the end column comes first, the marker still runs left to right: columns 5 and 2 in the swapped
// case mark columns 1 to 5. Tabs before the marker are copied, so the caret lines up at any tab
// width.
TEST(Error, Reports) {
    const std::vector<ReportCase> cases = {
        {"position", "foo bar", 4, std::nullopt, Variant::parsing({Rule::x, Rule::y}, {}),
         rows({" --> 1:5", "  |", "1 | foo bar", "  |     ^---", "  |", "  = expected x or y"})},
        {"span on one line", "rule = { a ~ b }", 9, 14, custom_message,
         rows({" --> 1:10", "  |", "1 | rule = { a ~ b }", "  |          ^---^", "  |",
               "  = message"})},
        {"adjacent lines", "abc\ndef\nghi\njkl", 1, 6, custom_message,
         rows({" --> 1:2", "  |", "1 | abc", "2 | def\u240A", "  |  ^", "  |", "  = message"})},
        {"lines with a gap", "abc\ndef\nghi\njkl", 1, 13, custom_message,
         rows({" --> 1:2", "  |", "1 | abc", "  | ...", "4 | jkl", "  |  ^", "  |",
               "  = message"})},
        {"end after a line feed", "abc\ndef", 0, 4, custom_message,
         rows({" --> 1:1", "  |", "1 | abc\u240A", "1 | def", "  | ^--^", "  |", "  = message"})},
        {"end after the last line feed", "abc\n", 0, 4, custom_message,
         rows({" --> 1:1", "  |", "1 | abc\u240A", "  | ^--^", "  |", "  = message"})},
        {"end line kept as it is", "abc\ndef\nghi", 0, 4, custom_message,
         rows({" --> 1:1", "  |", "1 | abc\u240A", "1 | def", "", "  | ^--^", "  |",
               "  = message"})},
        {"two-digit margin", twelve_lines(), 24, 28, custom_message,
         rows({"  --> 9:1", "   |", " 9 | ab", "10 | ab\u240A", "   | ^", "   |", "   = message"})},
        {"position on a line feed", "ab\ncd", 2, std::nullopt, custom_message,
         rows({" --> 1:3", "  |", "1 | ab\u240A", "  |   ^---", "  |", "  = message"})},
        {"position on a carriage return", "a\r\nb", 1, std::nullopt, custom_message,
         rows({" --> 1:2", "  |", "1 | a\u240D\u240A", "  |  ^---", "  |", "  = message"})},
        {"line breaks removed", "a\r\nb", 0, std::nullopt, custom_message,
         rows({" --> 1:1", "  |", "1 | a", "  | ^---", "  |", "  = message"})},
        {"empty span at the start", "ab", 0, 0, custom_message,
         rows({" --> 1:1", "  |", "1 | ab", "  | ^", "  |", "  = message"})},
        {"empty span at the start of a line", "ab\ncd", 3, 3, custom_message,
         rows({" --> 2:1", "  |", "2 | cd", "  | ^-^", "  |", "  = message"})},
        {"swapped columns", "abcdefg\nhij", 4, 9, custom_message,
         rows({" --> 1:5", "  |", "1 | abcdefg", "2 | hij", "  | ^---^", "  |", "  = message"})},
        {"tab before the marker", "\tab c", 4, std::nullopt, custom_message,
         rows({" --> 1:5", "  |", "1 | \tab c", "  | \t   ^---", "  |", "  = message"})},
        {"wide characters count one column", "\xC3\xA9\xE2\x82\xAC x", 6, 7, custom_message,
         rows({" --> 1:4", "  |", "1 | \xC3\xA9\xE2\x82\xAC x", "  |    ^", "  |", "  = message"})},
        {"empty input", "", 0, std::nullopt, custom_message,
         rows({" --> 1:1", "  |", "1 | ", "  | ^---", "  |", "  = message"})},
        {"unknown parsing error", "a", 1, std::nullopt, Variant::parsing({}, {}),
         rows({" --> 1:2", "  |", "1 | a", "  |  ^---", "  |", "  = unknown parsing error"})},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Error<Rule> error =
            c.end ? Error<Rule>::new_from_span(c.variant, Span::new_internal(c.input, c.start, *c.end))
                  : Error<Rule>::new_from_pos(c.variant, Position::new_internal(c.input, c.start));
        EXPECT_EQ(error.format(), c.report);
        EXPECT_EQ(error.to_string(), c.report);
        std::ostringstream out;
        out << error;
        EXPECT_EQ(out.str(), c.report);
    }
}

// Offset 1 is the carriage return. Standing on the break makes the stored line show both of its
// characters as symbols, while the location keeps the plain byte offset.
TEST(Error, MembersOfAPositionError) {
    const std::string input = "a\r\nb";
    const Error<Rule> error = Error<Rule>::new_from_pos(custom_message, Position::new_internal(input, 1));
    EXPECT_EQ(error.variant(), custom_message);
    EXPECT_EQ(error.location(), OffsetLocation(offset_location::Pos{1}));
    EXPECT_EQ(error.line_col(), LineColLocation(line_col_location::Pos{{1, 2}}));
    EXPECT_EQ(error.start(), (LineCol{1, 2}));
    EXPECT_EQ(error.path(), std::nullopt);
    EXPECT_EQ(error.line(), "a\u240D\u240A");
    EXPECT_EQ(error.end_line(), std::nullopt);
    EXPECT_FALSE(error.parse_attempts().has_value());
    EXPECT_EQ(error.spacing(), " ");
    EXPECT_EQ(error.underline(), " ^---");
}

TEST(Error, MembersOfASpanError) {
    const std::string input = "abc\ndef";
    const Error<Rule> error = Error<Rule>::new_from_span(custom_message, Span::new_internal(input, 0, 4));
    // The offsets stay as given; only the shown end column is moved onto the line feed.
    EXPECT_EQ(error.location(), OffsetLocation(offset_location::Span{0, 4}));
    EXPECT_EQ(error.line_col(), LineColLocation(line_col_location::Span{{1, 1}, {1, 5}}));
    EXPECT_EQ(error.line(), "abc\u240A");
    EXPECT_EQ(error.end_line(), "def");
}

// Detail is on only while the attempts are constructed and off again before the token is added, so
// the error must carry them whatever the setting is by then.
TEST(Error, KeepsParseAttempts) {
    set_error_detail(true);
    ParseAttempts<Rule> attempts;
    set_error_detail(false);
    attempts.try_add_new_token(parsing_token::Literal{"x"}, 1, 1, false);
    const std::string input = "ab";
    const Error<Rule> error = Error<Rule>::new_from_pos_with_parsing_attempts(
        Variant::parsing({Rule::x}, {}), Position::new_internal(input, 1), attempts);
    ASSERT_TRUE(error.parse_attempts().has_value());
    EXPECT_EQ(error.parse_attempts()->max_pos, 1u);
    EXPECT_EQ(error.parse_attempts()->expected_tokens, attempts.expected_tokens);
    EXPECT_EQ(error.line_col(), LineColLocation(line_col_location::Pos{{1, 2}}));
}

// Unexpected rules come first, expected ones after a semicolon. A side without rules is dropped
// together with the semicolon, and with both empty a fixed text takes over.
TEST(Error, ParsingErrorMessages) {
    const auto name = [](const Rule& rule) { return std::string(rule_name(rule)); };
    struct Case {
        Rules expected;
        Rules unexpected;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{}, {}, "unknown parsing error"},
        {{Rule::a}, {}, "expected a"},
        {{}, {Rule::a, Rule::b}, "unexpected a or b"},
        {{Rule::b, Rule::c, Rule::d}, {Rule::a}, "unexpected a; expected b, c, or d"},
        {{Rule::a, Rule::b, Rule::c, Rule::d}, {Rule::x, Rule::y},
         "unexpected x or y; expected a, b, c, or d"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parsing_error_message(c.expected, c.unexpected, name), c.message);
        EXPECT_EQ(Variant::parsing(c.expected, c.unexpected).message(), c.message);
    }
    // Two names are joined by a bare "or", three or more take a comma before it too. The order
    // given is kept: c stays before a.
    EXPECT_EQ(enumerate(Rules{Rule::c}, name), "c");
    EXPECT_EQ(enumerate(Rules{Rule::c, Rule::a}, name), "c or a");
    EXPECT_EQ(enumerate(Rules{Rule::c, Rule::a, Rule::b}, name), "c, a, or b");
    EXPECT_EQ(custom_message.message(), "message");
}

// Renaming turns a parsing error into a custom one holding the finished text. The rule lists are
// then gone from the variant, so a second renaming has nothing to act on.
TEST(Error, RenamedRules) {
    const auto rename = [](const Rule& rule) {
        std::string text = "<";
        text += rule_name(rule);
        return text + ">";
    };
    const std::string input = "foo bar";
    const Error<Rule> parsing =
        Error<Rule>::new_from_pos(Variant::parsing({Rule::x, Rule::y}, {Rule::a}),
                                  Position::new_internal(input, 4));
    const Error<Rule> renamed = parsing.renamed_rules(rename);
    EXPECT_EQ(renamed.variant(), Variant::custom("unexpected <a>; expected <x> or <y>"));
    EXPECT_EQ(renamed.format(), rows({" --> 1:5", "  |", "1 | foo bar", "  |     ^---", "  |",
                                      "  = unexpected <a>; expected <x> or <y>"}));
    EXPECT_EQ(parsing.message(), "unexpected a; expected x or y");  // the original is untouched

    const Error<Rule> custom = Error<Rule>::new_from_span(custom_message, Span::new_internal(input, 0, 3));
    // The temporary copy lets renamed_rules run on an rvalue while custom stays whole for the
    // comparison.
    const Error<Rule> unchanged = Error<Rule>(custom).renamed_rules(rename);
    EXPECT_EQ(unchanged.variant(), custom_message);
    EXPECT_EQ(unchanged.format(), custom.format());
}

TEST(Error, VisualizeWhitespace) {
    EXPECT_EQ(visualize_whitespace("a\r\nb\n\rc"), "a\u240D\u240Ab\u240A\u240Dc");
    EXPECT_EQ(visualize_whitespace(""), "");
}

TEST(Error, ReachableUnderTheDerivesName) {
    const std::string input = "x";
    const ::torv::error::Error<Rule> error = ::torv::error::Error<Rule>::new_from_pos(
        ::torv::error::ErrorVariant<Rule>::custom("m"), Position::from_start(input));
    EXPECT_EQ(error.message(), "m");
}

// Malformed bytes and positions off character boundaries still give a report; offsets past
// the input are the position's own panic.
TEST(Error, ArbitraryBytesAndOffsets) {
    // Mixes line breaks with cut-off sequences, a stray continuation byte and a byte that UTF-8
    // never uses, twelve bytes in all.
    const std::string input = "\xE2\x82\n\xFF\xC3\r\n\x80z\xF0\x9F\x98";
    for (std::size_t start = 0; start <= input.size(); ++start) {
        EXPECT_FALSE(Error<Rule>::new_from_pos(custom_message, Position::new_internal(input, start))
                         .format()
                         .empty());
        // Begins at 0 rather than at start, so spans whose end lies before their start must give a
        // report too.
        for (std::size_t end = 0; end <= input.size(); ++end) {
            EXPECT_FALSE(Error<Rule>::new_from_span(custom_message, Span::new_internal(input, start, end))
                             .format()
                             .empty());
        }
    }
    EXPECT_PANIC(Error<Rule>::new_from_pos(custom_message, Position::new_internal(input, input.size() + 1)),
                 "position out of bounds");
    EXPECT_PANIC(Error<Rule>::new_from_span(custom_message, Span::new_internal(input, 0, input.size() + 1)),
                 "position out of bounds");
}

// A line of `count` copies of `text`.
std::string times(std::string_view text, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += text;
    return out;
}

// Lines of more than MAX_REPORT_LINE characters are cut to a window around the marked place.
TEST(Error, LongLinesAreShownAsAWindow) {
    // Ties the literal numbers below to the constants, so changing one stops the build here. The
    // indent of 43, for instance, is the 40 characters before the mark plus three dots.
    static_assert(MAX_REPORT_LINE == 1000 && REPORT_WINDOW == 100 && REPORT_WINDOW_BEFORE == 40);
    // 1000 characters are shown whole, 1001 are not.
    const std::string whole = times("a", 1000);
    EXPECT_EQ(Error<Rule>::new_from_pos(custom_message, Position::new_internal(whole, 999)).line(), whole);
    const std::string input = times("a", 1000) + "b";
    const auto at = [&](std::size_t pos) {
        return Error<Rule>::new_from_pos(custom_message, Position::new_internal(input, pos));
    };
    EXPECT_EQ(at(0).format(), rows({" --> 1:1", "  |", "1 | " + times("a", 100) + "...", "  | ^---", "  |",
                                    "  = message"}));
    // The window takes characters 460 to 559, counted from 0, so the line is cut on both sides.
    EXPECT_EQ(at(500).format(), rows({" --> 1:501", "  |", "1 | ..." + times("a", 100) + "...",
                                      "  | " + times(" ", 43) + "^---", "  |", "  = message"}));
    // Near the end the window is the line's last 100 characters.
    EXPECT_EQ(at(1000).line(), "..." + times("a", 99) + "b");
    // The window starts at character 901, which puts b at place 99 in it; the three leading dots
    // make the indent 102.
    EXPECT_EQ(at(1000).underline(), times(" ", 102) + "^---");

    // A span runs to the window's end without its closing caret.
    const auto span = [&](std::size_t start, std::size_t end) {
        return Error<Rule>::new_from_span(custom_message, Span::new_internal(input, start, end));
    };
    // The window covers characters 60 to 159 and the mark starts 40 into it, leaving 60 columns: a
    // caret and 59 dashes, as the end at 600 lies outside. With an end at 160 the last marked
    // character, 159, is still inside, so a closing caret takes the last column.
    EXPECT_EQ(span(100, 600).underline(), times(" ", 43) + "^" + times("-", 59));
    EXPECT_EQ(span(100, 160).underline(), times(" ", 43) + "^" + times("-", 58) + "^");

    // An error keeps only the window of its line.
    const std::string long_line = times("é😀", 50000);
    // Each pair takes 2 + 4 bytes, so offset 60000 is character 20000. The window opens 40
    // characters, or 20 pairs, earlier and its 100 characters are 50 whole pairs.
    const auto error = Error<Rule>::new_from_pos(custom_message, Position::new_internal(long_line, 60000));
    EXPECT_EQ(error.line(), "..." + times("é😀", 50) + "...");
}

// Random texts of short, long and very long lines, with line breaks, tabs, and characters of
// every length.
std::string random_text(std::mt19937& random) {
    static const char* const pieces[] = {"a", "\n", "\r", "\r\n", "\t", "é", "日", "😀", " "};
    std::string text;
    // One text in four gets at least 3000 bytes, the others may be as short as nothing. The length
    // is a minimum: pieces are added whole, which keeps the text valid UTF-8 but can overshoot by
    // three bytes.
    const std::size_t length = random() % 4 == 0 ? 3000 : random() % 200;
    while (text.size() < length) {
        const std::size_t piece = random() % 16;
        text += piece < std::size(pieces) ? pieces[piece] : "a";
    }
    return text;
}

// The reports made with a line index of the input are the ones made by walking the input.
TEST(Error, LineIndexGivesTheReportsOfTheWalk) {
    std::mt19937 random(21);
    for (int round = 0; round < 300; ++round) {
        const std::string input = random_text(random);
        const LineIndex index(input);
        // Offsets are drawn from character boundaries, the size included in the search; offsets
        // inside a character belong to the test of arbitrary bytes above.
        std::vector<std::size_t> boundaries;
        for (std::size_t at = 0; at <= input.size(); ++at)
            if (utf8::is_char_boundary(input, at)) boundaries.push_back(at);
        for (int place = 0; place < 20; ++place) {
            std::size_t start = boundaries[random() % boundaries.size()];
            std::size_t end = boundaries[random() % boundaries.size()];
            if (start > end) std::swap(start, end);
            const Position pos = Position::new_internal(input, start);
            EXPECT_EQ(index.line_col(start), pos.line_col());
            EXPECT_EQ(index.line_start(start), pos.find_line_start());
            EXPECT_EQ(index.line_end(start), pos.find_line_end());
            EXPECT_EQ(Error<Rule>::new_from_pos(custom_message, pos, index).format(),
                      Error<Rule>::new_from_pos(custom_message, pos).format());
            const Span span = Span::new_internal(input, start, end);
            EXPECT_EQ(Error<Rule>::new_from_span(custom_message, span, index).format(),
                      Error<Rule>::new_from_span(custom_message, span).format())
                << start << ".." << end;
        }
    }
    // An index of another input, or of malformed text, is not used.
    const std::string input = "ab\ncd";
    // The same bytes at another address already count as another input. Offset 4 is the d.
    const std::string copy = input;
    const std::string malformed = "a\xFF\nb";
    EXPECT_EQ(Error<Rule>::new_from_pos(custom_message, Position::new_internal(input, 4), LineIndex(copy)).start(),
              (LineCol{2, 2}));
    EXPECT_EQ(Error<Rule>::new_from_pos(custom_message, Position::new_internal(malformed, 4), LineIndex(malformed))
                  .format(),
              Error<Rule>::new_from_pos(custom_message, Position::new_internal(malformed, 4)).format());
    EXPECT_PANIC(Error<Rule>::new_from_pos(custom_message, Position::new_internal(input, 6), LineIndex(input)),
                 "position out of bounds");
}

}  // namespace
}  // namespace torv
