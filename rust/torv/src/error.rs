//! The located error of a parse, and its rendered report.

use std::borrow::Cow;
use std::fmt;

use crate::parse_attempts::ParseAttempts;
use crate::position::Position;
use crate::span::Span;
use crate::RuleType;

/// The one error of the runtime: what went wrong and where, rendered by [`Display`] as a
/// compiler-style report:
///
/// ```text
///  --> 1:5
///   |
/// 1 | foo bar
///   |     ^---
///   |
///   = expected x or y
/// ```
///
/// It owns everything the report shows and no longer refers to the input.
///
/// [`Display`]: fmt::Display
#[derive(Clone, Debug)]
pub struct Error<R> {
    /// What went wrong.
    pub variant: ErrorVariant<R>,
    /// Where, in byte offsets of the input.
    pub location: OffsetLocation,
    /// Where, in 1-based lines and columns (columns count characters).
    pub line_col: LineColLocation,
    path: Option<String>,
    line: String,
    end_line: Option<String>,
    window: Option<LineWindow>,
    parse_attempts: Option<ParseAttempts<R>>,
}

/// A report shows source lines of up to this many characters whole, as they are. A longer line
/// is shown as a window of [`REPORT_WINDOW`] of its characters, from [`REPORT_WINDOW_BEFORE`]
/// before the marked place on (or fewer, where the window would run past the line's end), with
/// "..." in place of each cut part, and the marker is cut at the window's end. So the reports
/// of many errors on one long line grow with their number, not with the line.
pub const MAX_REPORT_LINE: usize = 1000;
/// The characters of a long line that a report shows.
pub const REPORT_WINDOW: usize = 100;
/// How many of them come before the marked place.
pub const REPORT_WINDOW_BEFORE: usize = 40;

/// The columns `first..end` of the first source line that a report shows, when a line of the
/// report is too long to show whole.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
struct LineWindow {
    first: usize,
    end: usize,
}

/// What went wrong.
#[derive(Clone, Debug, PartialEq, Eq)]
pub enum ErrorVariant<R> {
    /// Rules were expected, or not wanted, at a place.
    Parsing {
        /// The rules that were tried and failed there.
        expected: Vec<R>,
        /// The rules that matched there inside a negative lookahead.
        unexpected: Vec<R>,
    },
    /// A free message.
    Custom {
        /// The message.
        message: String,
    },
}

/// Where an error is, in byte offsets of the input.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub enum OffsetLocation {
    /// At one offset.
    Pos(usize),
    /// Over `start..end`.
    Span((usize, usize)),
}

/// Where an error is, in 1-based (line, column) pairs.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub enum LineColLocation {
    /// At one place.
    Pos((usize, usize)),
    /// From a start to an end.
    Span((usize, usize), (usize, usize)),
}

impl<R: RuleType> Error<R> {
    /// The error `variant` at `pos`.
    pub fn new_from_pos(variant: ErrorVariant<R>, pos: Position<'_>) -> Error<R> {
        let breaks_visible = pos.match_char('\n') || pos.match_char('\r');
        let line = pos.line_of();
        let line_col = pos.line_col();
        let window = window_of(line, line_col.1, too_long(line));
        Error {
            variant,
            location: OffsetLocation::Pos(pos.pos()),
            line_col: LineColLocation::Pos(line_col),
            path: None,
            line: shown(line, window, |part| {
                if breaks_visible { visualize_whitespace(part) } else { without_line_breaks(part) }
            }),
            end_line: None,
            window,
            parse_attempts: None,
        }
    }

    /// The error `variant` over `span`.
    pub fn new_from_span(variant: ErrorVariant<R>, span: Span<'_>) -> Error<R> {
        // An end just after a line break is shown on that break, one column past the last
        // character of the line before.
        let mut end = span.end_pos().line_col();
        if end.1 == 1 {
            let mut before_end = span.end_pos();
            before_end.skip_back(1);
            let (line, column) = before_end.line_col();
            end = (line, column + 1);
        }
        let line_col = LineColLocation::Span(span.start_pos().line_col(), end);
        let mut lines = span.lines();
        let first_line = lines.next().unwrap_or("");
        let last_line = lines.last();

        let text = span.as_str();
        let breaks_visible = text.starts_with(['\n', '\r']) || text.ends_with(['\n', '\r']);
        let windowed = too_long(first_line) || last_line.is_some_and(too_long);
        let window = window_of(first_line, marked_columns(line_col).0, windowed);
        // The end line takes the opposite treatment of the first: kept as it is when the breaks
        // are made visible in the first line, made visible otherwise.
        let end_line = last_line.map(|line| {
            shown(line, window_of(line, end.1, windowed), |part| {
                if breaks_visible { part.to_owned() } else { visualize_whitespace(part) }
            })
        });
        Error {
            variant,
            location: OffsetLocation::Span((span.start(), span.end())),
            line_col,
            path: None,
            line: shown(first_line, window, |part| {
                if breaks_visible { visualize_whitespace(part) } else { without_line_breaks(part) }
            }),
            end_line,
            window,
            parse_attempts: None,
        }
    }

    /// The error `variant` at `pos`, with the detailed record of the parse.
    pub fn new_from_pos_with_parsing_attempts(
        variant: ErrorVariant<R>,
        pos: Position<'_>,
        parse_attempts: ParseAttempts<R>,
    ) -> Error<R> {
        Error { parse_attempts: Some(parse_attempts), ..Error::new_from_pos(variant, pos) }
    }

    /// The error with a [`Parsing`](ErrorVariant::Parsing) variant turned into a
    /// [`Custom`](ErrorVariant::Custom) one whose message names the rules by `rename`; any
    /// other error is returned as it is.
    pub fn renamed_rules<F: FnMut(&R) -> String>(mut self, rename: F) -> Error<R> {
        if let ErrorVariant::Parsing { expected, unexpected } = &self.variant {
            let message = parsing_error_message(expected, unexpected, rename);
            self.variant = ErrorVariant::Custom { message };
        }
        self
    }

    /// The text of the error's message.
    pub fn message(&self) -> String {
        self.variant.message().into_owned()
    }

    /// The file name shown before the line number; never set by the runtime.
    pub fn path(&self) -> Option<&str> {
        self.path.as_deref()
    }

    /// The (first) line of the input that the report shows, as it shows it: a line too long to
    /// show whole is cut to a window.
    pub fn line(&self) -> &str {
        &self.line
    }

    /// The detailed record of the parse, when error detail was on.
    pub fn parse_attempts(&self) -> Option<&ParseAttempts<R>> {
        self.parse_attempts.as_ref()
    }

    fn start(&self) -> (usize, usize) {
        match self.line_col {
            LineColLocation::Pos(start) | LineColLocation::Span(start, _) => start,
        }
    }

    /// The left margin: as many spaces as the largest line number shown has digits.
    fn spacing(&self) -> String {
        let line = match self.line_col {
            LineColLocation::Pos((line, _)) => line,
            LineColLocation::Span((start, _), (end, _)) => start.max(end),
        };
        " ".repeat(line.to_string().len())
    }

    /// The marker of the underline row.
    fn underline(&self) -> String {
        let (start, end) = marked_columns(self.line_col);
        let mut line = self.line.as_str();
        let mut out = String::new();
        let first = match self.window {
            Some(window) if window.first > 1 => {
                out.push_str("   "); // under the "..." of the cut
                line = &line[3..];
                window.first
            }
            Some(window) => window.first,
            None => 1,
        };
        out.extend(line.chars().take(start.saturating_sub(first)).map(|c| if c == '\t' { '\t' } else { ' ' }));
        if let LineColLocation::Pos(_) = self.line_col {
            out.push_str("^---");
            return out;
        }
        out.push('^');
        if end <= start + 1 {
            return out;
        }
        match self.window {
            // The marked place runs on past the window: the marker runs to the window's end.
            Some(window) if end > window.end => out.push_str(&"-".repeat(window.end.saturating_sub(start + 1))),
            _ => {
                out.push_str(&"-".repeat(end - start - 2));
                out.push('^');
            }
        }
        out
    }

    fn format(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        let margin = self.spacing();
        let width = margin.len();
        let (start_line, start_column) = self.start();
        let prefix = self.path.as_ref().map(|path| format!("{path}:")).unwrap_or_default();
        writeln!(f, "{margin}--> {prefix}{start_line}:{start_column}")?;
        writeln!(f, "{margin} |")?;
        match (self.line_col, &self.end_line) {
            (LineColLocation::Span(_, (end_line, _)), Some(end_text)) => {
                writeln!(f, "{start_line:>width$} | {}", self.line)?;
                if end_line > start_line + 1 {
                    writeln!(f, "{margin} | ...")?;
                }
                writeln!(f, "{end_line:>width$} | {end_text}")?;
            }
            _ => writeln!(f, "{start_line} | {}", self.line)?,
        }
        writeln!(f, "{margin} | {}", self.underline())?;
        writeln!(f, "{margin} |")?;
        write!(f, "{margin} = {}", self.message())
    }
}

impl<R: RuleType> ErrorVariant<R> {
    /// The message: a custom one as it is, or the rules by their debug texts.
    pub fn message(&self) -> Cow<'_, str> {
        match self {
            ErrorVariant::Custom { message } => Cow::Borrowed(message),
            ErrorVariant::Parsing { expected, unexpected } => {
                Cow::Owned(parsing_error_message(expected, unexpected, |rule| format!("{rule:?}")))
            }
        }
    }
}

impl<R: RuleType> fmt::Display for Error<R> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        self.format(f)
    }
}

impl<R: RuleType> std::error::Error for Error<R> {}

/// "unexpected ...; expected ...", either part alone, or "unknown parsing error" without rules.
fn parsing_error_message<R, F: FnMut(&R) -> String>(expected: &[R], unexpected: &[R], mut name: F) -> String {
    match (expected.is_empty(), unexpected.is_empty()) {
        (true, true) => "unknown parsing error".to_owned(),
        (true, false) => format!("unexpected {}", enumerate(unexpected, &mut name)),
        (false, true) => format!("expected {}", enumerate(expected, &mut name)),
        (false, false) => format!(
            "unexpected {}; expected {}",
            enumerate(unexpected, &mut name),
            enumerate(expected, &mut name)
        ),
    }
}

/// `rules` (not empty) as "a", "a or b", or "a, b, or c".
fn enumerate<R, F: FnMut(&R) -> String>(rules: &[R], name: &mut F) -> String {
    let mut out = String::new();
    for (index, rule) in rules.iter().enumerate() {
        out.push_str(match index {
            0 => "",
            _ if rules.len() == 2 => " or ",
            _ if index + 1 == rules.len() => ", or ",
            _ => ", ",
        });
        out.push_str(&name(rule));
    }
    out
}

/// The columns `start..end` that the underline marks: an end before the start, on an earlier
/// line's column, widens the marker around both.
fn marked_columns(line_col: LineColLocation) -> (usize, usize) {
    let (start, end) = match line_col {
        LineColLocation::Pos((_, column)) => (column, column),
        LineColLocation::Span((_, start), (_, end)) => (start, end),
    };
    if start > end {
        (end.saturating_sub(1), start + 1)
    } else {
        (start, end)
    }
}

/// The characters of `line` before its line break ("\n" or "\r\n").
fn line_length(line: &str) -> usize {
    let body = line.strip_suffix('\n').map_or(line, |rest| rest.strip_suffix('\r').unwrap_or(rest));
    body.chars().count()
}

fn too_long(line: &str) -> bool {
    line_length(line) > MAX_REPORT_LINE
}

/// The window of `line` around the column `anchor`, when any line of the report is too long to
/// show whole (`windowed`); the line whole when this one is not too long.
fn window_of(line: &str, anchor: usize, windowed: bool) -> Option<LineWindow> {
    if !windowed {
        return None;
    }
    let length = line_length(line);
    if length <= MAX_REPORT_LINE {
        return Some(LineWindow { first: 1, end: length + 1 });
    }
    let first = anchor.saturating_sub(REPORT_WINDOW_BEFORE).min(length + 1 - REPORT_WINDOW).max(1);
    Some(LineWindow { first, end: first + REPORT_WINDOW })
}

/// The part of `line` that `window` shows, prepared by `prepare`, with "..." where the window
/// cuts it; a window that reaches the line's end shows its line break too, as the whole line
/// does.
fn shown(line: &str, window: Option<LineWindow>, prepare: impl Fn(&str) -> String) -> String {
    let Some(window) = window else { return prepare(line) };
    let offset_of = |column: usize| line.char_indices().nth(column - 1).map_or(line.len(), |(at, _)| at);
    let cut_after = window.end <= line_length(line);
    let part = &line[offset_of(window.first)..if cut_after { offset_of(window.end) } else { line.len() }];
    let before = if window.first > 1 { "..." } else { "" };
    let after = if cut_after { "..." } else { "" };
    format!("{before}{}{after}", prepare(part))
}

/// Every carriage return replaced by "␍", then every line feed by "␊".
fn visualize_whitespace(text: &str) -> String {
    text.replace('\r', "\u{240D}").replace('\n', "\u{240A}")
}

fn without_line_breaks(text: &str) -> String {
    text.chars().filter(|&c| c != '\n' && c != '\r').collect()
}
