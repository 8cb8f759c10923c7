//! A stretch of an input text, and the lines it touches.

use std::fmt;
use std::ptr;

use crate::position::Position;

/// A stretch `start..end` of an input text, both offsets on character boundaries.
///
/// Two spans are equal when they cover the same offsets of the same input (the same text in
/// memory, not merely equal contents).
#[derive(Clone, Copy)]
pub struct Span<'i> {
    input: &'i str,
    start: usize,
    end: usize,
}

impl<'i> Span<'i> {
    /// The span `start..end` of `input`, if `start <= end <= input.len()` and both offsets lie
    /// on character boundaries.
    pub fn new(input: &'i str, start: usize, end: usize) -> Option<Span<'i>> {
        (start <= end && input.is_char_boundary(start) && input.is_char_boundary(end))
            .then_some(Span { input, start, end })
    }

    /// Trusts the caller with the offsets.
    #[inline]
    pub(crate) fn new_internal(input: &'i str, start: usize, end: usize) -> Span<'i> {
        Span { input, start, end }
    }

    /// The byte offset of the first byte of the span.
    pub fn start(&self) -> usize {
        self.start
    }

    /// The byte offset just past the span.
    pub fn end(&self) -> usize {
        self.end
    }

    /// The text of the span.
    pub fn as_str(&self) -> &'i str {
        &self.input[self.start..self.end]
    }

    /// The position of the span's start.
    pub fn start_pos(&self) -> Position<'i> {
        Position::new_internal(self.input, self.start)
    }

    /// The position of the span's end.
    pub fn end_pos(&self) -> Position<'i> {
        Position::new_internal(self.input, self.end)
    }

    /// The whole lines that the span touches, each as a span, from the start of the line that
    /// holds its start. A span that ends just after a line feed also touches the next line.
    pub fn lines_span(&self) -> LinesSpan<'i> {
        LinesSpan { span: *self, pos: self.start }
    }

    /// The texts of the lines of [`lines_span`](Span::lines_span).
    pub fn lines(&self) -> Lines<'i> {
        Lines { inner: self.lines_span() }
    }
}

impl PartialEq for Span<'_> {
    fn eq(&self, other: &Self) -> bool {
        ptr::eq(self.input, other.input) && self.start == other.start && self.end == other.end
    }
}

impl Eq for Span<'_> {}

impl fmt::Debug for Span<'_> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.debug_struct("Span")
            .field("str", &self.as_str())
            .field("start", &self.start)
            .field("end", &self.end)
            .finish()
    }
}

/// The lines that a span touches, each as a span of the whole line.
#[derive(Clone)]
pub struct LinesSpan<'i> {
    span: Span<'i>,
    pos: usize,
}

impl<'i> Iterator for LinesSpan<'i> {
    type Item = Span<'i>;

    fn next(&mut self) -> Option<Span<'i>> {
        if self.pos > self.span.end {
            return None;
        }
        let position = Position::new(self.span.input, self.pos)?;
        if position.at_end() {
            return None;
        }
        let line_end = position.find_line_end();
        self.pos = line_end;
        Span::new(self.span.input, position.find_line_start(), line_end)
    }
}

/// The texts of the lines that a span touches.
#[derive(Clone)]
pub struct Lines<'i> {
    inner: LinesSpan<'i>,
}

impl<'i> Iterator for Lines<'i> {
    type Item = &'i str;

    fn next(&mut self) -> Option<&'i str> {
        self.inner.next().map(|line| line.as_str())
    }
}
