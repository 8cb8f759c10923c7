//! The token queue of a parse, and the storage that a thread keeps of it for its next parse.
//!
//! Fresh pages cost a large parse a fault and a clearing each (a fifth of the time of a parse
//! that queues 130 MB, more where the host takes freed memory back), so when the last view of a
//! parse drops its queue, the thread keeps the queue's storage for its next parse instead of
//! freeing it. It keeps one block, the larger of the last two, and the threads of a process keep
//! [`KEPT_STORAGE_LIMIT`] bytes in all at most. The block goes when the thread ends.

use std::any::Any;
use std::cell::RefCell;
use std::mem;
use std::ops::{Deref, DerefMut};
use std::sync::atomic::{AtomicUsize, Ordering};

use super::queueable_token::QueueableToken;
use crate::RuleType;

/// The most bytes of queue storage that the threads of a process keep, together, once the queues
/// that used them are dropped: the queue of some 8 million pairs (that of a JSON document of
/// about 48 MiB), which bounds what a process that once parsed a large input keeps of it. A
/// larger block is cut down to it, the rest going back to the system.
pub(crate) const KEPT_STORAGE_LIMIT: usize = 256 << 20;

/// The tokens of one parse in the order they were queued: a `Vec` whose storage goes back to
/// the thread when it is dropped.
#[derive(Debug)]
pub(crate) struct TokenQueue<R: RuleType> {
    tokens: Vec<QueueableToken<R>>,
}

impl<R: RuleType> TokenQueue<R> {
    /// An empty queue with room for `capacity` tokens: the storage this thread kept, when it
    /// holds tokens of this rule type and has that room, or at least all that a kept block may
    /// have (a queue that outgrows it grows as any other), else fresh storage.
    pub(crate) fn with_capacity(capacity: usize) -> TokenQueue<R> {
        let room = capacity.min(KEPT_STORAGE_LIMIT / mem::size_of::<QueueableToken<R>>());
        let tokens = take_kept(room).unwrap_or_else(|| Vec::with_capacity(capacity));
        TokenQueue { tokens }
    }
}

impl<R: RuleType> Deref for TokenQueue<R> {
    type Target = Vec<QueueableToken<R>>;

    fn deref(&self) -> &Vec<QueueableToken<R>> {
        &self.tokens
    }
}

impl<R: RuleType> DerefMut for TokenQueue<R> {
    fn deref_mut(&mut self) -> &mut Vec<QueueableToken<R>> {
        &mut self.tokens
    }
}

impl<R: RuleType> Drop for TokenQueue<R> {
    fn drop(&mut self) {
        keep(mem::take(&mut self.tokens));
    }
}

/// The block a thread keeps: a `Vec` of the tokens of some rule type, empty, and its size,
/// counted in `count` while it is kept.
struct Kept {
    tokens: Box<dyn Any>,
    bytes: usize,
    count: &'static AtomicUsize,
}

impl Drop for Kept {
    fn drop(&mut self) {
        self.count.fetch_sub(self.bytes, Ordering::Relaxed);
    }
}

thread_local! {
    static KEPT: RefCell<Option<Kept>> = const { RefCell::new(None) };
}

/// The bytes kept by all threads.
static KEPT_BYTES: AtomicUsize = AtomicUsize::new(0);

/// The storage this thread kept, when it holds tokens of rule type `R` and room for `room` of
/// them.
fn take_kept<R: RuleType>(room: usize) -> Option<Vec<QueueableToken<R>>> {
    KEPT.try_with(|kept| take_from(kept, room)).ok().flatten()
}

/// Keeps the storage of `tokens` for this thread's next queue, where it can.
fn keep<R: RuleType>(tokens: Vec<QueueableToken<R>>) {
    // While the thread ends, what it kept is gone, and `tokens` is freed with the closure.
    let replaced = KEPT.try_with(|kept| keep_in(kept, tokens, &KEPT_BYTES, KEPT_STORAGE_LIMIT));
    drop(replaced);
}

fn take_from<R: RuleType>(kept: &RefCell<Option<Kept>>, room: usize) -> Option<Vec<QueueableToken<R>>> {
    let mut kept = kept.borrow_mut();
    if kept.as_ref()?.tokens.downcast_ref::<Vec<QueueableToken<R>>>()?.capacity() < room {
        return None;
    }
    let mut taken = kept.take()?;
    let tokens = mem::replace(&mut taken.tokens, Box::new(()));
    tokens.downcast::<Vec<QueueableToken<R>>>().ok().map(|tokens| *tokens)
}

/// Keeps the storage of `tokens` in `kept` when it is larger than what `kept` holds and the
/// bytes counted in `count` stay within `limit`, cut down to `limit` bytes first; else it is
/// freed. Gives back the block it replaces, to be freed once `kept` is no longer borrowed.
fn keep_in<R: RuleType>(
    kept: &RefCell<Option<Kept>>,
    mut tokens: Vec<QueueableToken<R>>,
    count: &'static AtomicUsize,
    limit: usize,
) -> Option<Kept> {
    let token_bytes = mem::size_of::<QueueableToken<R>>();
    tokens.clear();
    if tokens.capacity() * token_bytes > limit {
        tokens.shrink_to(limit / token_bytes);
    }
    let bytes = tokens.capacity() * token_bytes;
    let mut kept = kept.borrow_mut();
    let kept_bytes = kept.as_ref().map_or(0, |kept| kept.bytes);
    let counted = bytes > kept_bytes
        && count
            .fetch_update(Ordering::Relaxed, Ordering::Relaxed, |total| {
                let total = total - kept_bytes + bytes;
                (total <= limit).then_some(total)
            })
            .is_ok();
    if !counted {
        return None;
    }
    let mut replaced = kept.replace(Kept { tokens: Box::new(tokens), bytes, count })?;
    // Counted out above.
    replaced.bytes = 0;
    Some(replaced)
}

#[cfg(test)]
mod tests {
    use super::*;
    use crate::{state, ParseResult, ParserState};

    #[allow(non_camel_case_types)]
    #[derive(Clone, Copy, Debug, Eq, Hash, Ord, PartialEq, PartialOrd)]
    enum Rule {
        list,
        item,
    }

    type State<'i> = Box<ParserState<'i, Rule>>;

    /// list = { "[" ~ item* ~ "]" }, item = { "x" }
    fn list(state: State<'_>) -> ParseResult<State<'_>> {
        state.rule(Rule::list, |state| {
            state.sequence(|state| {
                state
                    .match_string("[")
                    .and_then(|state| state.repeat(|state| state.rule(Rule::item, |state| state.match_string("x"))))
                    .and_then(|state| state.match_string("]"))
            })
        })
    }

    /// Where the storage that `kept` holds lies, and its room in tokens.
    fn storage_of(kept: &RefCell<Option<Kept>>) -> Option<(*const QueueableToken<Rule>, usize)> {
        let kept = kept.borrow();
        let tokens = kept.as_ref()?.tokens.downcast_ref::<Vec<QueueableToken<Rule>>>()?;
        Some((tokens.as_ptr(), tokens.capacity()))
    }

    fn kept_by_thread() -> Option<(*const QueueableToken<Rule>, usize)> {
        KEPT.with(storage_of)
    }

    // Two parses whose pairs live at once have queues of their own; once they are dropped, the
    // thread keeps the larger storage, and its next parse writes there.
    #[test]
    fn the_next_parse_of_the_thread_reuses_the_storage_of_the_last_one() {
        let long = format!("[{}]", "x".repeat(3000));
        let first = state(&long, list).unwrap();
        let second = state("[xx]", list).unwrap();
        assert_eq!(first.clone().flatten().count(), 3001);
        let texts: Vec<_> = second.clone().map(|pair| pair.to_string()).collect();
        assert_eq!(texts, ["list(0, 4, [item(1, 2), item(2, 3)])"]);
        assert_eq!(first.clone().next().unwrap().as_str(), long);

        drop(first);
        let (large, room) = kept_by_thread().unwrap();
        assert!(room >= long.len());
        drop(second);
        assert_eq!(kept_by_thread().unwrap().0, large);

        let third = state("[x]", list).unwrap();
        assert!(kept_by_thread().is_none());
        assert_eq!(third.clone().next().unwrap().to_string(), "list(0, 3, [item(1, 2)])");
        drop(third);
        assert_eq!(kept_by_thread().unwrap().0, large);
        // A failed parse gives its queue back for the run that records the error.
        assert!(state("[xxxx", list).is_err());
        assert_eq!(kept_by_thread().unwrap().0, large);
    }

    #[test]
    fn what_the_threads_keep_stays_within_the_bound() {
        static COUNT: AtomicUsize = AtomicUsize::new(0);
        const LIMIT: usize = 64 << 10;
        let token_bytes = mem::size_of::<QueueableToken<Rule>>();
        let (first, second) = (RefCell::new(None), RefCell::new(None));
        let keep = |kept: &RefCell<Option<Kept>>, tokens: usize| {
            drop(keep_in::<Rule>(kept, Vec::with_capacity(tokens), &COUNT, LIMIT));
            storage_of(kept).map(|(_, room)| room)
        };

        // A block past the bound is cut down to it.
        assert_eq!(keep(&first, 3 * LIMIT / token_bytes), Some(LIMIT / token_bytes));
        assert_eq!(COUNT.load(Ordering::Relaxed), LIMIT);
        // Nothing more fits while it is kept, in this thread or another.
        assert_eq!(keep(&second, 10), None);
        assert_eq!(keep(&first, 10), Some(LIMIT / token_bytes));

        assert!(take_from::<Rule>(&first, LIMIT / token_bytes).is_some());
        assert_eq!(COUNT.load(Ordering::Relaxed), 0);
        assert_eq!(keep(&second, 100), Some(100));
        assert_eq!(keep(&second, 50), Some(100));
        assert_eq!(keep(&second, 200), Some(200));
        assert_eq!(COUNT.load(Ordering::Relaxed), 200 * token_bytes);
        // Storage of other tokens, or too small, is not taken.
        assert!(take_from::<(u8, u64)>(&second, 1).is_none());
        assert!(take_from::<Rule>(&second, 201).is_none());
        // What a thread kept goes when the thread ends.
        drop(second);
        assert_eq!(COUNT.load(Ordering::Relaxed), 0);
    }
}
