//! One entry of the token queue.

/// One entry of the token queue: the start of a rule, or its end. A start knows the index of
/// its end and an end the index of its start, so views hop over whole matches at once.
///
/// The index of the other token takes 32 bits and the rule tells the two kinds apart (a start
/// has none), which makes a token of a small rule type 16 bytes; the parser state refuses to
/// queue more than [`MAX_QUEUE_LENGTH`] tokens, so every index fits.
#[derive(Clone, Copy, Debug)]
pub(crate) struct QueueableToken<R> {
    pos: usize,
    pair_index: u32,
    rule: Option<R>,
}

/// The most tokens one parse can queue.
pub(crate) const MAX_QUEUE_LENGTH: usize = u32::MAX as usize;

impl<R: Copy> QueueableToken<R> {
    /// The start of a rule at byte offset `pos`, its end not known yet.
    #[inline]
    pub(crate) fn start(pos: usize) -> QueueableToken<R> {
        QueueableToken { pos, pair_index: 0, rule: None }
    }

    /// The end of `rule` at byte offset `pos`, whose start is at queue index `start_index`.
    #[inline]
    pub(crate) fn end(start_index: usize, rule: R, pos: usize) -> QueueableToken<R> {
        QueueableToken { pos, pair_index: start_index as u32, rule: Some(rule) }
    }

    #[inline]
    pub(crate) fn is_start(&self) -> bool {
        self.rule.is_none()
    }

    /// The byte offset of the start or end.
    #[inline]
    pub(crate) fn pos(&self) -> usize {
        self.pos
    }

    /// The rule of an end; none for a start.
    #[inline]
    pub(crate) fn rule(&self) -> Option<R> {
        self.rule
    }

    /// The queue index of the other token of the pair (for a start whose rule has not matched
    /// yet, 0).
    #[inline]
    pub(crate) fn pair_index(&self) -> usize {
        self.pair_index as usize
    }

    #[inline]
    pub(crate) fn set_end_index(&mut self, index: usize) {
        self.pair_index = index as u32;
    }
}

/// The panic of a view that meets a token its invariants exclude.
#[cold]
pub(crate) fn unreachable() -> ! {
    panic!("internal error: entered unreachable code")
}

/// The token at `index`; an index past the queue is a broken view.
#[inline]
pub(crate) fn token_at<R>(queue: &[QueueableToken<R>], index: usize) -> &QueueableToken<R> {
    queue.get(index).unwrap_or_else(|| unreachable())
}

/// The index of the end that belongs to the start at `index`. It lies after the start and
/// inside the queue, so that a walk hopping from start to end always moves forward.
#[inline]
pub(crate) fn end_index_of_start<R: Copy>(queue: &[QueueableToken<R>], index: usize) -> usize {
    let token = token_at(queue, index);
    if !token.is_start() {
        unreachable();
    }
    let end = token.pair_index();
    if end <= index || end >= queue.len() {
        unreachable();
    }
    end
}
