//! One matched rule of a parse.

use std::fmt;
use std::rc::Rc;

use super::line_index::LineIndex;
use super::pairs::Pairs;
use super::queueable_token::{end_index_of_start, token_at, unreachable};
use super::token_queue::TokenQueue;
use crate::span::Span;
use crate::RuleType;

/// One matched rule of a parse: its rule, its text, its span and its inner pairs.
///
/// Its text form is `rule(start, end)`, or `rule(start, end, [inner, ...])` when it has inner
/// pairs, with the rule by its debug text and the byte offsets in decimal, as in
/// `expression(0, 5, [term(0, 1)])`.
#[derive(Clone)]
pub struct Pair<'i, R: RuleType> {
    queue: Rc<TokenQueue<R>>,
    input: &'i str,
    start: usize,
    line_index: Rc<LineIndex<'i>>,
}

impl<'i, R: RuleType> Pair<'i, R> {
    pub(crate) fn new(
        queue: Rc<TokenQueue<R>>,
        input: &'i str,
        line_index: Rc<LineIndex<'i>>,
        start: usize,
    ) -> Pair<'i, R> {
        Pair { queue, input, start, line_index }
    }

    /// The rule that matched.
    pub fn as_rule(&self) -> R {
        token_at(&self.queue, self.pair()).rule().unwrap_or_else(|| unreachable())
    }

    /// The text that the rule matched.
    pub fn as_str(&self) -> &'i str {
        self.as_span().as_str()
    }

    /// The span that the rule matched.
    pub fn as_span(&self) -> Span<'i> {
        let start = self.pos(self.start);
        let end = self.pos(self.pair());
        if start > end || !self.input.is_char_boundary(start) || !self.input.is_char_boundary(end) {
            unreachable();
        }
        Span::new_internal(self.input, start, end)
    }

    /// The pairs of the rules matched inside this one.
    pub fn into_inner(self) -> Pairs<'i, R> {
        let end = self.pair();
        Pairs::new(self.queue, self.input, Some(self.line_index), self.start + 1, end)
    }

    /// The queue index of the pair's end.
    fn pair(&self) -> usize {
        end_index_of_start(&self.queue, self.start)
    }

    /// The byte offset of the token at queue index `index`.
    fn pos(&self, index: usize) -> usize {
        token_at(&self.queue, index).pos()
    }
}

/// The text form, as `Display` writes it.
impl<R: RuleType> fmt::Debug for Pair<'_, R> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        fmt::Display::fmt(self, f)
    }
}

impl<R: RuleType> fmt::Display for Pair<'_, R> {
    /// Reads the tokens in queue order, so that deep trees need no deep recursion.
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        let queue = &self.queue[..];
        let last = self.pair();
        for index in self.start..=last {
            let token = token_at(queue, index);
            let after_start = index > self.start && token_at(queue, index - 1).is_start();
            if !token.is_start() {
                f.write_str(if after_start { ")" } else { "])" })?;
                continue;
            }
            if index > self.start && !after_start {
                f.write_str(", ")?;
            }
            let end_index = end_index_of_start(queue, index);
            let end = token_at(queue, end_index);
            let rule = end.rule().unwrap_or_else(|| unreachable());
            write!(f, "{rule:?}({}, {}", token.pos(), end.pos())?;
            if end_index != index + 1 {
                f.write_str(", [")?;
            }
        }
        Ok(())
    }
}
