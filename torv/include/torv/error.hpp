#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <torv/iterators/line_index.hpp>
#include <torv/parse_attempts.hpp>
#include <torv/position.hpp>
#include <torv/span.hpp>

namespace torv {

// A 1-based (line, column) pair; columns count characters.
using LineCol = std::pair<std::size_t, std::size_t>;

// Where an error is, in byte offsets of the input.
namespace offset_location {
struct Pos {
    std::size_t pos;
    friend bool operator==(const Pos&, const Pos&) = default;
};
struct Span {
    std::size_t start;
    std::size_t end;  // not included
    friend bool operator==(const Span&, const Span&) = default;
};
}  // namespace offset_location

using OffsetLocation = std::variant<offset_location::Pos, offset_location::Span>;

// Where an error is, in lines and columns.
namespace line_col_location {
struct Pos {
    LineCol pos;
    friend bool operator==(const Pos&, const Pos&) = default;
};
struct Span {
    LineCol start;
    LineCol end;
    friend bool operator==(const Span&, const Span&) = default;
};
}  // namespace line_col_location

using LineColLocation = std::variant<line_col_location::Pos, line_col_location::Span>;

// Every carriage return replaced by "␍", then every line feed by "␊".
std::string visualize_whitespace(std::string_view text);

// A report shows source lines of up to MAX_REPORT_LINE characters whole, as they are. A longer
// line is shown as a window of REPORT_WINDOW of its characters, from REPORT_WINDOW_BEFORE
// before the marked place on (or fewer, where the window would run past the line's end), with
// "..." in place of each cut part, and the marker is cut at the window's end. So the reports of
// many errors on one long line grow with their number, not with the line.
inline constexpr std::size_t MAX_REPORT_LINE = 1000;
inline constexpr std::size_t REPORT_WINDOW = 100;
inline constexpr std::size_t REPORT_WINDOW_BEFORE = 40;

namespace detail {

// The columns [first, end) of the source line that the report shows, when it shows a window.
struct LineWindow {
    std::size_t first;
    std::size_t end;
    friend bool operator==(const LineWindow&, const LineWindow&) = default;
};

// Everything the report needs from the input, computed once when an error is built.
struct ReportSite {
    OffsetLocation location;
    LineColLocation line_col;
    std::optional<std::string> path;
    std::string line;
    std::optional<std::string> end_line;
    // The window of the first line that `line` shows, when a line of the report is too long
    // to show whole.
    std::optional<LineWindow> window;
};

// The report's data for `pos` or `span`; with `index`, a line index of their whole input
// that is valid UTF-8, their lines and columns are looked up there instead of walked to.
ReportSite site_from_pos(const Position& pos, const LineIndex* index);
ReportSite site_from_span(const Span& span, const LineIndex* index);

LineCol start_of(const LineColLocation& line_col);
std::string spacing(const LineColLocation& line_col);
std::string underline(const ReportSite& site);
std::string format_report(const ReportSite& site, std::string_view message);

// The text placed before the item at `index` of `count` enumerated items.
std::string_view enumerate_separator(std::size_t index, std::size_t count);

}  // namespace detail

// What went wrong: rules expected and rules not wanted at a place, or a free message.
template <class R>
class ErrorVariant {
public:
    struct Parsing {
        std::vector<R> expected;
        std::vector<R> unexpected;
        friend bool operator==(const Parsing&, const Parsing&) = default;
    };
    struct Custom {
        std::string message;
        friend bool operator==(const Custom&, const Custom&) = default;
    };

    ErrorVariant(Parsing parsing) : value_(std::move(parsing)) {}
    ErrorVariant(Custom custom) : value_(std::move(custom)) {}

    static ErrorVariant parsing(std::vector<R> expected, std::vector<R> unexpected) {
        return Parsing{std::move(expected), std::move(unexpected)};
    }
    static ErrorVariant custom(std::string message) { return Custom{std::move(message)}; }

    // The payload of the variant that is held; null for the other one.
    const Parsing* as_parsing() const noexcept { return std::get_if<Parsing>(&value_); }
    const Custom* as_custom() const noexcept { return std::get_if<Custom>(&value_); }

    // `Custom`: its message; `Parsing`: the rules by their debug texts.
    std::string message() const;

    friend bool operator==(const ErrorVariant&, const ErrorVariant&) = default;

private:
    std::variant<Parsing, Custom> value_;
};

// `rules` (not empty) as "a", "a or b", or "a, b, or c", by the texts that `name` gives.
template <class R, class F>
std::string enumerate(const std::vector<R>& rules, F&& name) {
    std::string out;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        out += detail::enumerate_separator(i, rules.size());
        out += name(rules[i]);
    }
    return out;
}

template <class R, class F>
std::string parsing_error_message(const std::vector<R>& expected, const std::vector<R>& unexpected,
                                  F&& name) {
    if (expected.empty() && unexpected.empty()) return "unknown parsing error";
    if (expected.empty()) return "unexpected " + enumerate(unexpected, name);
    if (unexpected.empty()) return "expected " + enumerate(expected, name);
    return "unexpected " + enumerate(unexpected, name) + "; expected " + enumerate(expected, name);
}

template <class R>
std::string ErrorVariant<R>::message() const {
    if (const Custom* custom = as_custom()) return custom->message;
    const Parsing& parsing = *as_parsing();
    return parsing_error_message(parsing.expected, parsing.unexpected,
                                    [](const R& rule) { return std::string(rule_name(rule)); });
}

// The one error of the runtime and of grammar checking: what went wrong and where, rendered as
// a compiler-style report. It owns all its data and no longer refers to the input.
template <class R>
class Error {
public:
    static Error new_from_pos(ErrorVariant<R> variant, const Position& pos) {
        return Error(std::move(variant), detail::site_from_pos(pos, nullptr));
    }
    static Error new_from_span(ErrorVariant<R> variant, const Span& span) {
        return Error(std::move(variant), detail::site_from_span(span, nullptr));
    }
    // The same, with the lines and columns looked up in `index`, a line index of the whole
    // input, which the errors of one input share: each then costs time logarithmic in the
    // input, where finding them afresh walks the input up to the place.
    static Error new_from_pos(ErrorVariant<R> variant, const Position& pos, const LineIndex& index) {
        return Error(std::move(variant), detail::site_from_pos(pos, &index));
    }
    static Error new_from_span(ErrorVariant<R> variant, const Span& span, const LineIndex& index) {
        return Error(std::move(variant), detail::site_from_span(span, &index));
    }
    static Error new_from_pos_with_parsing_attempts(ErrorVariant<R> variant, const Position& pos,
                                                    ParseAttempts<R> attempts) {
        Error error = new_from_pos(std::move(variant), pos);
        error.parse_attempts_ = std::move(attempts);
        return error;
    }

    // A `Parsing` error becomes `Custom` with its rules named by `rename` (from `const R&` to
    // std::string); everything else stays as it is.
    template <class F>
    Error renamed_rules(F&& rename) && {
        if (const auto* parsing = variant_.as_parsing()) {
            variant_ = ErrorVariant<R>::custom(
                parsing_error_message(parsing->expected, parsing->unexpected, rename));
        }
        return std::move(*this);
    }
    template <class F>
    Error renamed_rules(F&& rename) const& {
        return Error(*this).renamed_rules(std::forward<F>(rename));
    }

    const ErrorVariant<R>& variant() const noexcept { return variant_; }
    const OffsetLocation& location() const noexcept { return site_.location; }
    const LineColLocation& line_col() const noexcept { return site_.line_col; }
    const std::optional<std::string>& path() const noexcept { return site_.path; }
    // The first line shown, as it is shown: a line too long to show whole is cut to a window.
    const std::string& line() const noexcept { return site_.line; }
    const std::optional<std::string>& end_line() const noexcept { return site_.end_line; }
    const std::optional<ParseAttempts<R>>& parse_attempts() const noexcept { return parse_attempts_; }

    std::string message() const { return variant_.message(); }
    // (line, column) of the start.
    LineCol start() const { return detail::start_of(site_.line_col); }
    // The left margin of the report.
    std::string spacing() const { return detail::spacing(site_.line_col); }
    // The marker text of the underline row.
    std::string underline() const { return detail::underline(site_); }
    // The whole report.
    std::string format() const { return detail::format_report(site_, message()); }
    std::string to_string() const { return format(); }

    friend std::ostream& operator<<(std::ostream& out, const Error& error) {
        return out << error.format();
    }

private:
    Error(ErrorVariant<R> variant, detail::ReportSite site)
        : variant_(std::move(variant)), site_(std::move(site)) {}

    ErrorVariant<R> variant_;
    detail::ReportSite site_;
    std::optional<ParseAttempts<R>> parse_attempts_;
};

// The names under which generated parsers refer to the error types.
namespace error {
using torv::Error;
using torv::ErrorVariant;
}  // namespace error

}  // namespace torv
