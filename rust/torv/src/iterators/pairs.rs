//! A sequence of sibling pairs.

use std::fmt;
use std::rc::Rc;

use super::flat_pairs::FlatPairs;
use super::line_index::LineIndex;
use super::pair::Pair;
use super::queueable_token::{end_index_of_start, QueueableToken};
use crate::RuleType;

/// The sibling pairs of a range of the token queue (the top level of a parse, or the children
/// of one pair), yielded in order; each step hops over a whole subtree.
#[derive(Clone)]
pub struct Pairs<'i, R> {
    queue: Rc<Vec<QueueableToken<R>>>,
    input: &'i str,
    start: usize,
    end: usize,
    pair_count: usize,
    line_index: Rc<LineIndex<'i>>,
}

impl<'i, R: RuleType> Pairs<'i, R> {
    /// The pairs of the queue range `start..end`. Without a line index, one is made over the
    /// input up to the last token of the queue. The pairs are counted at once.
    pub(crate) fn new(
        queue: Rc<Vec<QueueableToken<R>>>,
        input: &'i str,
        line_index: Option<Rc<LineIndex<'i>>>,
        start: usize,
        end: usize,
    ) -> Pairs<'i, R> {
        let line_index = line_index.unwrap_or_else(|| {
            let last_pos = queue.last().map_or(0, QueueableToken::pos);
            Rc::new(LineIndex::new(&input[..last_pos]))
        });
        let mut pair_count = 0;
        let mut index = start;
        while index < end {
            index = end_index_of_start(&queue, index) + 1;
            pair_count += 1;
        }
        Pairs { queue, input, start, end, pair_count, line_index }
    }

    /// The next pair, without moving on.
    pub fn peek(&self) -> Option<Pair<'i, R>> {
        (self.start < self.end).then(|| self.pair_at(self.start))
    }

    /// Every pair of the range not yet yielded, at every depth.
    pub fn flatten(self) -> FlatPairs<'i, R> {
        FlatPairs::new(self.queue, self.input, self.line_index, self.start, self.end)
    }

    /// The line index of the parse.
    pub fn line_index(&self) -> &LineIndex<'i> {
        &self.line_index
    }

    fn pair_at(&self, start: usize) -> Pair<'i, R> {
        Pair::new(Rc::clone(&self.queue), self.input, Rc::clone(&self.line_index), start)
    }
}

impl<'i, R: RuleType> Iterator for Pairs<'i, R> {
    type Item = Pair<'i, R>;

    fn next(&mut self) -> Option<Pair<'i, R>> {
        let pair = self.peek()?;
        self.start = end_index_of_start(&self.queue, self.start) + 1;
        self.pair_count -= 1;
        Some(pair)
    }

    fn size_hint(&self) -> (usize, Option<usize>) {
        (self.pair_count, Some(self.pair_count))
    }
}

impl<R: RuleType> ExactSizeIterator for Pairs<'_, R> {}

/// The pairs not yet yielded in their text form, as in `[a(0, 1), b(1, 3, [c(2, 3)])]`.
impl<R: RuleType> fmt::Debug for Pairs<'_, R> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.debug_list().entries(self.clone()).finish()
    }
}
