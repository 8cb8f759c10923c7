//! A walk of every pair of a range at every depth.

use std::rc::Rc;

use super::line_index::LineIndex;
use super::pair::Pair;
use super::queueable_token::token_at;
use super::token_queue::TokenQueue;
use crate::RuleType;

/// Every pair of a range of the token queue at every depth, in the order of their starts: a
/// parent before its children, children before the following siblings.
#[derive(Clone)]
pub struct FlatPairs<'i, R: RuleType> {
    queue: Rc<TokenQueue<R>>,
    input: &'i str,
    start: usize,
    end: usize,
    /// Counted down from half the tokens of the range: once the walk is inside a pair, the
    /// ends of its parents still lie ahead, so the rest of the range no longer tells.
    pair_count: usize,
    line_index: Rc<LineIndex<'i>>,
}

impl<'i, R: RuleType> FlatPairs<'i, R> {
    pub(crate) fn new(
        queue: Rc<TokenQueue<R>>,
        input: &'i str,
        line_index: Rc<LineIndex<'i>>,
        start: usize,
        end: usize,
    ) -> FlatPairs<'i, R> {
        let pair_count = end.saturating_sub(start) / 2;
        FlatPairs { queue, input, start, end, pair_count, line_index }
    }

    /// Moves past the pair at the walk's start to the next start token, or to the range's end.
    fn next_start(&mut self) {
        self.pair_count = self.pair_count.saturating_sub(1);
        self.start += 1;
        while self.start < self.end && !token_at(&self.queue, self.start).is_start() {
            self.start += 1;
        }
    }
}

impl<'i, R: RuleType> Iterator for FlatPairs<'i, R> {
    type Item = Pair<'i, R>;

    fn next(&mut self) -> Option<Pair<'i, R>> {
        if self.start >= self.end {
            return None;
        }
        let pair = Pair::new(Rc::clone(&self.queue), self.input, Rc::clone(&self.line_index), self.start);
        self.next_start();
        Some(pair)
    }

    fn size_hint(&self) -> (usize, Option<usize>) {
        (self.pair_count, Some(self.pair_count))
    }
}

impl<R: RuleType> ExactSizeIterator for FlatPairs<'_, R> {}
