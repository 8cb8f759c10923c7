//! A sequence of sibling pairs.

use std::fmt;
use std::rc::Rc;

use super::flat_pairs::FlatPairs;
use super::line_index::LineIndex;
use super::pair::Pair;
use super::queueable_token::end_index_of_start;
use super::token_queue::TokenQueue;
use crate::RuleType;

/// The sibling pairs of a range of the token queue (the top level of a parse, or the children
/// of one pair), yielded in order; each step hops over a whole subtree.
#[derive(Clone)]
pub struct Pairs<'i, R: RuleType> {
    queue: Rc<TokenQueue<R>>,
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
        queue: Rc<TokenQueue<R>>,
        input: &'i str,
        line_index: Option<Rc<LineIndex<'i>>>,
        start: usize,
        end: usize,
    ) -> Pairs<'i, R> {
        let line_index = line_index.unwrap_or_else(|| {
            let last_pos = queue.last().map_or(0, |token| token.pos());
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

#[cfg(test)]
// Ranges are written as generated code writes them: both ends are included.
#[allow(clippy::almost_complete_range)]
mod tests {
    use crate::{state, ParseResult, ParserState};

    #[allow(non_camel_case_types)]
    #[derive(Clone, Copy, Debug, Eq, Hash, Ord, PartialEq, PartialOrd)]
    enum Rule {
        line,
        letter,
    }

    /// A line pair per line, a letter pair per letter in it.
    fn lines(state: Box<ParserState<'_, Rule>>) -> ParseResult<Box<ParserState<'_, Rule>>> {
        state.repeat(|state| {
            state.rule(Rule::line, |state| {
                state.sequence(|state| {
                    state
                        .repeat(|state| state.rule(Rule::letter, |state| state.match_range('a'..'z')))
                        .and_then(|state| state.match_string("\n"))
                })
            })
        })
    }

    #[test]
    fn siblings_children_and_their_counts() {
        let mut pairs = state("ab\n\nc\n", lines).unwrap();
        let copy = pairs.clone();
        assert_eq!(pairs.len(), 3);
        let first = pairs.next().unwrap();
        assert_eq!(first.to_string(), "line(0, 3, [letter(0, 1), letter(1, 2)])");
        assert_eq!((pairs.len(), copy.len()), (2, 3));
        let empty = pairs.next().unwrap();
        assert_eq!((empty.as_str(), empty.clone().into_inner().len()), ("\n", 0));
        assert_eq!(format!("{pairs:?}"), "[line(4, 6, [letter(4, 5)])]");
        assert_eq!(pairs.peek().map(|pair| pair.as_rule()), Some(Rule::line));
        assert_eq!(copy.flatten().map(|pair| pair.as_str()).collect::<Vec<_>>(), ["ab\n", "a", "b", "\n", "c\n", "c"]);
    }

    #[test]
    fn the_line_index_covers_the_input_up_to_the_last_token() {
        let pairs = state("a\nb\n", lines).unwrap();
        assert_eq!(pairs.line_index().line_starts(), [0, 2, 4]);
        assert_eq!(state("a\nb\n", |state| state.rule(Rule::letter, |state| state.match_string("a"))).unwrap().line_index().line_starts(), [0]);
        let nothing = state::<Rule, _>("a\n", Ok).unwrap();
        assert_eq!((nothing.len(), nothing.line_index().line_starts()), (0, &[0][..]));
    }
}
