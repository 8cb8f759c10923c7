//! The starts of the lines of a parse's input.

use std::cell::OnceCell;

use crate::byte_search::find_any;

/// The byte offsets at which the lines of a text start: 0, then the offset just after every
/// line feed, ascending. They are found when first asked for, once: most parses never ask.
#[derive(Debug)]
pub struct LineIndex<'i> {
    text: &'i str,
    line_starts: OnceCell<Vec<usize>>,
}

impl<'i> LineIndex<'i> {
    pub(crate) fn new(text: &'i str) -> LineIndex<'i> {
        LineIndex { text, line_starts: OnceCell::new() }
    }

    /// The offsets at which lines start.
    pub fn line_starts(&self) -> &[usize] {
        self.line_starts.get_or_init(|| {
            let bytes = self.text.as_bytes();
            let mut starts = vec![0];
            let mut at = 0;
            while let Some(found) = find_any(&bytes[at..], [b'\n']) {
                at += found + 1;
                starts.push(at);
            }
            starts
        })
    }
}
