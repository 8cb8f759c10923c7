#include <torv/error.hpp>

#include <algorithm>

#include <torv/panic.hpp>
#include <torv/utf8.hpp>

namespace torv {
namespace {

bool is_line_break(char c) { return c == '\n' || c == '\r'; }

std::string without_line_breaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (!is_line_break(c)) out += c;
    }
    return out;
}

// `number` right-aligned in a field of `width` characters.
std::string right_aligned(std::size_t number, std::size_t width) {
    std::string digits = std::to_string(number);
    if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
    return digits;
}

}  // namespace

std::string visualize_whitespace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\r') {
            out += "\u240D";
        } else if (c == '\n') {
            out += "\u240A";
        } else {
            out += c;
        }
    }
    return out;
}

namespace detail {
namespace {

// The lines and columns of an input, found by walking the text around each place.
class TextWalk {
public:
    explicit TextWalk(std::string_view input) : input_(input) {}

    std::string_view input() const noexcept { return input_; }
    LineCol line_col(std::size_t pos) const { return at(pos).line_col(); }
    std::size_t line_start(std::size_t pos) const { return at(pos).find_line_start(); }
    std::size_t line_end(std::size_t pos) const { return at(pos).find_line_end(); }
    std::size_t characters_between(std::size_t from, std::size_t to) const {
        std::size_t count = 0;
        for (std::size_t offset = from; offset < to; offset += utf8::decode(input_, offset).length) ++count;
        return count;
    }
    std::size_t advance(std::size_t from, std::size_t count, std::size_t limit) const {
        std::size_t offset = from;
        for (; count > 0 && offset < limit; --count) offset += utf8::decode(input_, offset).length;
        return std::min(offset, limit);
    }

private:
    Position at(std::size_t pos) const { return Position::new_internal(input_, pos); }

    std::string_view input_;
};

// The same, looked up in a line index of the whole input.
class IndexedText {
public:
    explicit IndexedText(const LineIndex& index) : index_(index) {}

    std::string_view input() const noexcept { return index_.text(); }
    LineCol line_col(std::size_t pos) const {
        if (pos > input().size()) throw Panic("position out of bounds");
        return index_.line_col(pos);
    }
    std::size_t line_start(std::size_t pos) const { return index_.line_start(pos); }
    std::size_t line_end(std::size_t pos) const { return index_.line_end(pos); }
    std::size_t characters_between(std::size_t from, std::size_t to) const {
        return index_.characters_between(from, to);
    }
    std::size_t advance(std::size_t from, std::size_t count, std::size_t limit) const {
        return index_.advance(from, count, limit);
    }

private:
    const LineIndex& index_;
};

// The bytes [start, end) of one line of the input, its line feed included.
struct LineBytes {
    std::size_t start;
    std::size_t end;
};

template <class Text>
LineBytes line_at(const Text& text, std::size_t pos) {
    return {text.line_start(pos), text.line_end(pos)};
}

// The characters of `line` before its line break ("\n" or "\r\n").
template <class Text>
std::size_t line_length(const Text& text, LineBytes line) {
    const std::string_view input = text.input();
    std::size_t end = line.end;
    if (end > line.start && input[end - 1] == '\n') {
        --end;
        if (end > line.start && input[end - 1] == '\r') --end;
    }
    return text.characters_between(line.start, end);
}

// The columns marked by the underline: from `start` to `end`, end not included.
struct Marked {
    std::size_t start;
    std::size_t end;
};

Marked marked_columns(const LineColLocation& line_col) {
    std::size_t start = start_of(line_col).second;
    const auto* span = std::get_if<line_col_location::Span>(&line_col);
    std::size_t end = span != nullptr ? span->end.second : start;
    // An end before the start, on an earlier line's column, widens the marker around both.
    if (start > end) {
        std::swap(start, end);
        --start;
        ++end;
    }
    return {start, end};
}

// The window of a line of `length` characters around the column `anchor`.
LineWindow window_around(std::size_t length, std::size_t anchor) {
    std::size_t first = anchor > REPORT_WINDOW_BEFORE ? anchor - REPORT_WINDOW_BEFORE : 1;
    first = std::max<std::size_t>(std::min(first, length + 1 - REPORT_WINDOW), 1);
    return {first, first + REPORT_WINDOW};
}

// How a line is shown: whole, or as a window (the whole line when it is short enough).
struct LineShown {
    std::string_view bytes;
    bool cut_before;
    bool cut_after;
};

template <class Text>
LineShown shown_part(const Text& text, LineBytes line, const std::optional<LineWindow>& window) {
    const std::string_view whole = text.input().substr(line.start, line.end - line.start);
    if (!window) return {whole, false, false};
    const std::size_t length = line_length(text, line);
    const std::size_t from = text.advance(line.start, window->first - 1, line.end);
    // A window that reaches the line's end shows its line break too, as the whole line does.
    const bool cut_after = window->end <= length;
    const std::size_t to = cut_after ? text.advance(from, window->end - window->first, line.end) : line.end;
    return {text.input().substr(from, to - from), window->first > 1, cut_after};
}

// The text of a line shown, its bytes prepared by `prepare`: malformed bytes shown as U+FFFD
// (a report is text), and "..." where the window cuts it.
template <class Prepare>
std::string shown_text(const LineShown& shown, Prepare&& prepare) {
    std::string text = shown.cut_before ? "..." : "";
    text += prepare(utf8::with_replacements(shown.bytes));
    if (shown.cut_after) text += "...";
    return text;
}

// The window of the line with the column `anchor`, when any line of the report is too long to
// show whole; the line whole when this one is not too long.
template <class Text>
std::optional<LineWindow> window_of(const Text& text, LineBytes line, std::size_t anchor, bool windowed) {
    if (!windowed) return std::nullopt;
    const std::size_t length = line_length(text, line);
    if (length <= MAX_REPORT_LINE) return LineWindow{1, length + 1};
    return window_around(length, anchor);
}

template <class Text>
bool too_long(const Text& text, LineBytes line) {
    return line_length(text, line) > MAX_REPORT_LINE;
}

template <class Text>
ReportSite site_at_pos(const Text& text, std::size_t offset) {
    const LineCol line_col = text.line_col(offset);
    const Position pos = Position::new_internal(text.input(), offset);
    const bool breaks_visible = pos.match_char('\n') || pos.match_char('\r');
    const LineBytes line = line_at(text, offset);
    const std::optional<LineWindow> window = window_of(text, line, line_col.second, too_long(text, line));
    return ReportSite{
        offset_location::Pos{offset},
        line_col_location::Pos{line_col},
        std::nullopt,
        shown_text(shown_part(text, line, window),
                   [&](const std::string& bytes) {
                       return breaks_visible ? visualize_whitespace(bytes) : without_line_breaks(bytes);
                   }),
        std::nullopt,
        window,
    };
}

template <class Text>
ReportSite site_of_span(const Text& text, const Span& span) {
    const std::string_view input = text.input();
    // An end just after a line break is shown on that break, one column past the last
    // character of the previous line.
    LineCol end = text.line_col(span.end());
    if (end.second == 1) {
        Position before_end = span.end_pos();
        before_end.skip_back(1);
        const LineCol at = text.line_col(before_end.pos());
        end = {at.first, at.second + 1};
    }
    const LineCol start = text.line_col(span.start());
    const line_col_location::Span line_col{start, end};

    // The lines that the span touches (Span::lines): the first one, and the last one when there
    // are more. Their walk ends at the input's end, and takes in the line that starts at the
    // span's end.
    std::optional<LineBytes> first_line;
    std::optional<LineBytes> last_line;
    if (span.start() < input.size() && span.start() <= span.end() &&
        utf8::is_char_boundary(input, span.start())) {
        first_line = line_at(text, span.start());
        const std::size_t last_place = span.end() == input.size() ? span.end() - 1 : span.end();
        const LineBytes last = line_at(text, last_place);
        if (last.start > first_line->start) last_line = last;
    }

    const std::string_view span_text = span.as_str();
    const bool breaks_visible =
        !span_text.empty() && (is_line_break(span_text.front()) || is_line_break(span_text.back()));
    const bool windowed = (first_line && too_long(text, *first_line)) || (last_line && too_long(text, *last_line));
    std::optional<LineWindow> window;
    std::string line;
    if (first_line) {
        window = window_of(text, *first_line, marked_columns(line_col).start, windowed);
        line = shown_text(shown_part(text, *first_line, window), [&](const std::string& bytes) {
            return breaks_visible ? visualize_whitespace(bytes) : without_line_breaks(bytes);
        });
    }
    std::optional<std::string> end_line;
    // The end line takes the opposite treatment of the first: kept as it is when the breaks
    // are made visible in the first line, made visible otherwise.
    if (last_line) {
        const std::optional<LineWindow> end_window = window_of(text, *last_line, end.second, windowed);
        end_line = shown_text(shown_part(text, *last_line, end_window), [&](const std::string& bytes) {
            return breaks_visible ? bytes : visualize_whitespace(bytes);
        });
    }
    return ReportSite{
        offset_location::Span{span.start(), span.end()},
        line_col,
        std::nullopt,
        std::move(line),
        std::move(end_line),
        window,
    };
}

// An index serves the places of its own input only, and only valid UTF-8, whose characters
// it counts by their first bytes.
bool serves(const LineIndex* index, std::string_view input) {
    return index != nullptr && same_input(index->text(), input) && index->is_valid_utf8();
}

}  // namespace

ReportSite site_from_pos(const Position& pos, const LineIndex* index) {
    if (serves(index, pos.input())) return site_at_pos(IndexedText(*index), pos.pos());
    return site_at_pos(TextWalk(pos.input()), pos.pos());
}

ReportSite site_from_span(const Span& span, const LineIndex* index) {
    if (serves(index, span.input())) return site_of_span(IndexedText(*index), span);
    return site_of_span(TextWalk(span.input()), span);
}

LineCol start_of(const LineColLocation& line_col) {
    if (const auto* span = std::get_if<line_col_location::Span>(&line_col)) return span->start;
    return std::get<line_col_location::Pos>(line_col).pos;
}

std::string spacing(const LineColLocation& line_col) {
    std::size_t line = start_of(line_col).first;
    if (const auto* span = std::get_if<line_col_location::Span>(&line_col))
        line = std::max(line, span->end.first);
    return std::string(std::to_string(line).size(), ' ');
}

std::string underline(const ReportSite& site) {
    const auto [start, end] = marked_columns(site.line_col);
    std::string_view line = site.line;
    std::size_t first = 1;
    std::string out;
    if (site.window) {
        first = site.window->first;
        if (first > 1) {
            out += "   ";  // under the "..." of the cut
            line.remove_prefix(3);
        }
    }
    std::size_t offset = 0;
    for (std::size_t column = first; column < start && offset < line.size(); ++column) {
        out += line[offset] == '\t' ? '\t' : ' ';
        offset += utf8::decode(line, offset).length;
    }
    if (!std::holds_alternative<line_col_location::Span>(site.line_col)) {
        out += "^---";
        return out;
    }
    out += '^';
    if (end <= start + 1) return out;
    if (site.window && end > site.window->end) {
        // The marked place runs on past the window: the marker runs to the window's end.
        if (site.window->end > start + 1) out.append(site.window->end - start - 1, '-');
        return out;
    }
    out.append(end - start - 2, '-');
    out += '^';
    return out;
}

std::string format_report(const ReportSite& site, std::string_view message) {
    const std::string margin = spacing(site.line_col);
    const auto [start_line, start_column] = start_of(site.line_col);
    const std::string prefix = site.path ? *site.path + ":" : std::string();

    std::string out = margin + "--> " + prefix + std::to_string(start_line) + ":" +
                      std::to_string(start_column) + "\n" + margin + " |\n";
    const auto* span = std::get_if<line_col_location::Span>(&site.line_col);
    if (span != nullptr && site.end_line) {
        const std::size_t end_line = span->end.first;
        out += right_aligned(start_line, margin.size()) + " | " + site.line + "\n";
        if (end_line > start_line + 1) out += margin + " | ...\n";
        out += right_aligned(end_line, margin.size()) + " | " + *site.end_line + "\n";
    } else {
        out += std::to_string(start_line) + " | " + site.line + "\n";
    }
    out += margin + " | " + underline(site) + "\n";
    out += margin + " |\n";
    out += margin + " = ";
    out += message;
    return out;
}

std::string_view enumerate_separator(std::size_t index, std::size_t count) {
    if (index == 0) return "";
    if (count == 2) return " or ";
    return index + 1 == count ? ", or " : ", ";
}

}  // namespace detail
}  // namespace torv
