#include <torv/error.hpp>

#include <algorithm>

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

ReportSite site_from_pos(const Position& pos) {
    const bool breaks_visible = pos.match_char('\n') || pos.match_char('\r');
    // A report is text: bytes of malformed UTF-8 are shown as U+FFFD, one column each.
    const std::string line = utf8::with_replacements(pos.line_of());
    return ReportSite{
        offset_location::Pos{pos.pos()},
        line_col_location::Pos{pos.line_col()},
        std::nullopt,
        breaks_visible ? visualize_whitespace(line) : without_line_breaks(line),
        std::nullopt,
    };
}

ReportSite site_from_span(const Span& span) {
    // An end just after a line break is shown on that break, one column past the last
    // character of the previous line.
    LineCol end = span.end_pos().line_col();
    if (end.second == 1) {
        Position before_end = span.end_pos();
        before_end.skip_back(1);
        const LineCol at = before_end.line_col();
        end = {at.first, at.second + 1};
    }
    const LineCol start = span.start_pos().line_col();

    Lines lines = span.lines();
    const std::string first_line = utf8::with_replacements(lines.next().value_or(std::string_view()));
    std::optional<std::string> last_line;
    while (const std::optional<std::string_view> line = lines.next()) last_line = utf8::with_replacements(*line);

    const std::string_view text = span.as_str();
    const bool breaks_visible =
        !text.empty() && (is_line_break(text.front()) || is_line_break(text.back()));
    std::optional<std::string> end_line;
    // The end line takes the opposite treatment of the first: kept as it is when the breaks
    // are made visible in the first line, made visible otherwise.
    if (last_line) end_line = breaks_visible ? std::move(*last_line) : visualize_whitespace(*last_line);
    return ReportSite{
        offset_location::Span{span.start(), span.end()},
        line_col_location::Span{start, end},
        std::nullopt,
        breaks_visible ? visualize_whitespace(first_line) : without_line_breaks(first_line),
        std::move(end_line),
    };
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

std::string underline(const LineColLocation& line_col, std::string_view line) {
    std::size_t start = start_of(line_col).second;
    const auto* span = std::get_if<line_col_location::Span>(&line_col);
    std::size_t end = span != nullptr ? span->end.second : start;
    if (start > end) {
        std::swap(start, end);
        --start;
        ++end;
    }

    std::string out;
    std::size_t offset = 0;
    for (std::size_t column = 1; column < start && offset < line.size(); ++column) {
        out += line[offset] == '\t' ? '\t' : ' ';
        offset += utf8::decode(line, offset).length;
    }
    if (span == nullptr) {
        out += "^---";
    } else {
        out += '^';
        if (end > start + 1) {
            out.append(end - start - 2, '-');
            out += '^';
        }
    }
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
    out += margin + " | " + underline(site.line_col, site.line) + "\n";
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
