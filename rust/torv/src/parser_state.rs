//! The state of a parse, its combinators and primitives, and the parse entry [`state`].

use std::num::NonZeroUsize;
use std::ops::Range;
use std::rc::Rc;
use std::sync::atomic::{AtomicBool, AtomicUsize, Ordering};
use std::sync::Arc;

use crate::error::{Error, ErrorVariant};
use crate::iterators::queueable_token::{unreachable, MAX_QUEUE_LENGTH};
use crate::iterators::{Pairs, QueueableToken, TokenQueue};
use crate::parse_attempts::{ParseAttempts, ParsingToken};
use crate::position::Position;
use crate::span::Span;
use crate::stack::Stack;
use crate::RuleType;

/// The result of a combinator or primitive: the boxed state, handed back on success (`Ok`) and
/// on failure (`Err`) alike. Why a parse failed is recorded in the state.
pub type ParseResult<S> = Result<S, S>;

/// Whether implicit whitespace is skipped and whether inner rules make tokens.
#[derive(Clone, Copy, Debug, PartialEq, Eq, Hash)]
pub enum Atomicity {
    /// Rules make no tokens and record no attempts; no implicit whitespace is skipped.
    Atomic,
    /// Rules make tokens and record attempts; no implicit whitespace is skipped.
    CompoundAtomic,
    /// Rules make tokens; whitespace is skipped between the items of sequences and
    /// repetitions. A parse starts so.
    NonAtomic,
}

/// Whether the parse is inside a positive or a negative lookahead; only outside any lookahead
/// do rules put tokens into the queue.
#[derive(Clone, Copy, Debug, PartialEq, Eq, Hash)]
pub enum Lookahead {
    /// Inside a positive lookahead.
    Positive,
    /// Inside a negative lookahead: rules that match are recorded as not wanted.
    Negative,
    /// Outside any lookahead.
    None,
}

/// The order in which a stack slice is matched against the input.
#[derive(Clone, Copy, Debug, PartialEq, Eq, Hash)]
pub enum MatchDir {
    /// From the lowest entry of the slice up.
    BottomToTop,
    /// From the top entry of the slice down.
    TopToBottom,
}

/// A string either borrowed from the input or shared.
#[derive(Clone, Debug)]
pub enum BorrowedOrArc<'i> {
    /// Borrowed text.
    Borrowed(&'i str),
    /// An owned string, shared.
    Arc(Arc<String>),
}

/// One entry of the match stack.
#[derive(Clone, Debug)]
pub enum SpanOrLiteral<'i> {
    /// A stretch of the input.
    Span(Span<'i>),
    /// A string.
    Literal(BorrowedOrArc<'i>),
}

impl SpanOrLiteral<'_> {
    /// The entry's text.
    pub fn as_str(&self) -> &str {
        match self {
            SpanOrLiteral::Span(span) => span.as_str(),
            SpanOrLiteral::Literal(BorrowedOrArc::Borrowed(text)) => text,
            SpanOrLiteral::Literal(BorrowedOrArc::Arc(text)) => text,
        }
    }
}

static CALL_LIMIT: AtomicUsize = AtomicUsize::new(0);
static ERROR_DETAIL: AtomicBool = AtomicBool::new(false);

/// Sets the number of combinator calls a parse may make; `None`, the default, sets no limit.
/// Parses begun afterwards run under it: a parse that asks for one call more fails with "call
/// limit reached", also where a repetition or an option would have taken the refused call for
/// the end of what it matches.
pub fn set_call_limit(limit: Option<NonZeroUsize>) {
    CALL_LIMIT.store(limit.map_or(0, NonZeroUsize::get), Ordering::Relaxed);
}

/// Switches the detailed record of token attempts on or off (off by default); an error of a
/// parse begun while it is on carries the record ([`Error::parse_attempts`]).
pub fn set_error_detail(enabled: bool) {
    ERROR_DETAIL.store(enabled, Ordering::Relaxed);
}

/// Counts the combinator calls of one parse against its limit.
#[derive(Debug)]
struct CallLimitTracker {
    /// (calls so far, limit), or nothing without a limit.
    depth_and_limit: Option<(usize, usize)>,
    /// Whether a call was refused: from then on the parse cannot be trusted to have matched
    /// what the grammar says, since a repetition or an option takes a refused call for the end
    /// of what it matches.
    refused: bool,
}

impl CallLimitTracker {
    fn new(limit: usize) -> CallLimitTracker {
        CallLimitTracker { depth_and_limit: (limit != 0).then_some((0, limit)), refused: false }
    }

    /// Counts one call; false once the limit is reached. Without a limit this is one test.
    #[inline(always)]
    fn count_call(&mut self) -> bool {
        self.depth_and_limit.is_none() || self.count_limited_call()
    }

    #[cold]
    #[inline]
    fn count_limited_call(&mut self) -> bool {
        match &mut self.depth_and_limit {
            Some((calls, limit)) if *calls < *limit => {
                *calls += 1;
                true
            }
            _ => {
                self.refused = true;
                false
            }
        }
    }
}

/// What a rule notes of the attempt record when it begins, kept in the state while its body
/// runs.
#[derive(Debug)]
struct AttemptMark {
    start: usize,
    expected_index: usize,
    unexpected_index: usize,
    start_stacks: usize,
    start_max_pos: usize,
}

/// The mutable state of one parse over one input text: the position, the token queue, the
/// record of the farthest rule attempts, the match stack and the call counter.
///
/// Rule functions take the boxed state and hand it back inside a [`ParseResult`]; results are
/// chained with `and_then` (after a success) and `or_else` (after a failure):
///
/// ```
/// use torv::{Atomicity, ParseResult, ParserState};
///
/// #[derive(Clone, Copy, Debug, Eq, Hash, Ord, PartialEq, PartialOrd)]
/// enum Rule { number }
///
/// fn number(state: Box<ParserState<'_, Rule>>) -> ParseResult<Box<ParserState<'_, Rule>>> {
///     state.rule(Rule::number, |state| {
///         state.atomic(Atomicity::Atomic, |state| {
///             state.sequence(|state| {
///                 state.match_range('0'..'9').and_then(|state| state.repeat(|state| state.match_range('0'..'9')))
///             })
///         })
///     })
/// }
///
/// let pairs = torv::state("42", number).unwrap();
/// assert_eq!(pairs.map(|pair| pair.to_string()).collect::<Vec<_>>(), ["number(0, 2)"]);
/// ```
///
/// # The match stack
///
/// `PUSH(e)` puts what `e` matched on the stack. On an empty stack `PEEK`, `POP` and `DROP`
/// fail; `PEEK_ALL` and `POP_ALL` match the entries from the top down (after
/// `PUSH("a") ~ PUSH("b")` they match `ba`) and match nothing, successfully, on an empty
/// stack. A slice `PEEK[start..end]` counts like a slice of the entries from the bottom, a
/// negative bound counting from the top (`-1` is the top entry, so `PEEK[..-1]` leaves it out),
/// and fails when a bound lies outside the stack or the start lies after the end. Every change
/// of the stack is undone by the lookahead or restore that encloses it.
#[derive(Debug)]
pub struct ParserState<'i, R: RuleType> {
    position: Position<'i>,
    /// The bytes of the input in which literals and ranges are matched in line: all of them,
    /// or none while the detailed record is on, so that where it is off the test for it is the
    /// test for the end of the input.
    inline_input: &'i [u8],
    queue: TokenQueue<R>,
    lookahead: Lookahead,
    /// Whether rule attempts are recorded: a parse that succeeds never reads them, so it runs
    /// without, and only a failed one is run again to record them.
    records_attempts: bool,
    /// The marks of the rules whose bodies run, innermost last, while attempts are recorded.
    attempt_marks: Vec<AttemptMark>,
    expected_rules: Vec<R>,
    unexpected_rules: Vec<R>,
    farthest_pos: usize,
    atomicity: Atomicity,
    stack: Stack<SpanOrLiteral<'i>>,
    call_limit_tracker: CallLimitTracker,
    parse_attempts: ParseAttempts<R>,
}

/// Runs `parse` over `input`: the top-level pairs of the whole token queue on success, else the
/// error at the farthest offset at which a rule attempt was recorded.
///
/// The parse runs first without recording its attempts, which a success never reads; only when
/// it fails is `parse` run once more, recording them for the error.
// The error is large, but it is what every generated parser returns, unboxed.
#[allow(clippy::result_large_err)]
pub fn state<'i, R: RuleType, F>(input: &'i str, mut parse: F) -> Result<Pairs<'i, R>, Error<R>>
where
    F: FnMut(Box<ParserState<'i, R>>) -> ParseResult<Box<ParserState<'i, R>>>,
{
    let call_limit = CALL_LIMIT.load(Ordering::Relaxed);
    let error_detail = ERROR_DETAIL.load(Ordering::Relaxed);
    let top_level_pairs = |state: Box<ParserState<'i, R>>| {
        let queue = Rc::new(state.queue);
        let length = queue.len();
        Pairs::new(queue, input, None, 0, length)
    };
    // A parse in which a call was refused fails, whatever it matched.
    let matched = |result: ParseResult<Box<ParserState<'i, R>>>| match result {
        Ok(state) if !state.call_limit_tracker.refused => Ok(state),
        Ok(state) | Err(state) => Err(state),
    };
    if let Ok(state) = matched(parse(ParserState::with_settings(input, call_limit, false, false))) {
        return Ok(top_level_pairs(state));
    }
    let mut state = match matched(parse(ParserState::with_settings(input, call_limit, true, error_detail))) {
        // A callable that depends on more than the state may match this time; its match stands.
        Ok(state) => return Ok(top_level_pairs(state)),
        Err(state) => state,
    };
    let variant = if state.call_limit_tracker.refused {
        ErrorVariant::Custom { message: "call limit reached".to_owned() }
    } else {
        ErrorVariant::Parsing {
            expected: sorted_unique(std::mem::take(&mut state.expected_rules)),
            unexpected: sorted_unique(std::mem::take(&mut state.unexpected_rules)),
        }
    };
    let position = Position::new_internal(input, state.farthest_pos);
    Err(if state.parse_attempts.enabled() {
        Error::new_from_pos_with_parsing_attempts(variant, position, state.parse_attempts)
    } else {
        Error::new_from_pos(variant, position)
    })
}

/// The rules in the order of the rule type, each once.
fn sorted_unique<R: RuleType>(mut rules: Vec<R>) -> Vec<R> {
    rules.sort();
    rules.dedup();
    rules
}

impl<'i, R: RuleType> ParserState<'i, R> {
    /// A state at the start of `input` that records its rule attempts, under the current call
    /// limit and error detail.
    pub fn new(input: &'i str) -> Box<ParserState<'i, R>> {
        let call_limit = CALL_LIMIT.load(Ordering::Relaxed);
        ParserState::with_settings(input, call_limit, true, ERROR_DETAIL.load(Ordering::Relaxed))
    }

    fn with_settings(input: &'i str, call_limit: usize, records_attempts: bool, error_detail: bool) -> Box<Self> {
        Box::new(ParserState {
            position: Position::from_start(input),
            inline_input: if records_attempts && error_detail { &[] } else { input.as_bytes() },
            // Room for one token per byte of input, which most grammars stay under, so that
            // the queue rarely grows; the pages reserved cost nothing until tokens fill them.
            queue: TokenQueue::with_capacity(input.len().min(MAX_RESERVED_TOKENS) + 16),
            lookahead: Lookahead::None,
            records_attempts,
            attempt_marks: Vec::new(),
            expected_rules: Vec::new(),
            unexpected_rules: Vec::new(),
            farthest_pos: 0,
            atomicity: Atomicity::NonAtomic,
            stack: Stack::new(),
            call_limit_tracker: CallLimitTracker::new(call_limit),
            parse_attempts: ParseAttempts::new(records_attempts && error_detail),
        })
    }

    /// Where the parse stands.
    #[inline]
    pub fn position(&self) -> &Position<'i> {
        &self.position
    }

    /// The atomicity in force.
    #[inline]
    pub fn atomicity(&self) -> Atomicity {
        self.atomicity
    }

    /// Runs `f` as the body of `rule`: queues the rule's start and end tokens when it matches
    /// outside any lookahead and not atomically, and records the attempt for the error report.
    #[inline]
    pub fn rule<F>(mut self: Box<Self>, rule: R, f: F) -> ParseResult<Box<Self>>
    where
        F: FnOnce(Box<Self>) -> ParseResult<Box<Self>>,
    {
        if !self.call_limit_tracker.count_call() {
            return Err(self);
        }
        let index = self.queue.len();
        if self.records_attempts {
            self = self.mark_attempts();
        }
        if self.makes_tokens() {
            let start = self.position.pos();
            self = self.push_token(QueueableToken::start(start));
        }
        let result = f(self);
        let matched = result.is_ok();
        let mut state = match result {
            Ok(state) | Err(state) => state,
        };
        if state.records_attempts {
            state = state.record_rule_attempt(rule, matched);
        }
        // The body leaves the atomicity and the lookahead as it found them, so that this tells
        // whether the start was queued, as above: only the queue length lives across the body.
        if !state.makes_tokens() {
            return state.outcome(matched);
        }
        if !matched {
            state.queue.truncate(index);
            return Err(state);
        }
        let end_index = state.queue.len();
        match state.queue.get_mut(index) {
            Some(token) if token.is_start() => token.set_end_index(end_index),
            _ => Self::broken_queue(state),
        }
        let pos = state.position.pos();
        Ok(state.push_token(QueueableToken::end(index, rule, pos)))
    }

    /// Runs `f`; when it fails, puts back the position and the token queue.
    #[inline]
    pub fn sequence<F>(mut self: Box<Self>, f: F) -> ParseResult<Box<Self>>
    where
        F: FnOnce(Box<Self>) -> ParseResult<Box<Self>>,
    {
        if !self.call_limit_tracker.count_call() {
            return Err(self);
        }
        let queue_length = self.queue.len();
        let initial = self.position.pos();
        f(self).map_err(|mut state| {
            state.position.move_internal(initial);
            state.queue.truncate(queue_length);
            state
        })
    }

    /// Runs `f` and succeeds either way; a failing `f` must leave the state as it found it.
    #[inline]
    pub fn optional<F>(mut self: Box<Self>, f: F) -> ParseResult<Box<Self>>
    where
        F: FnOnce(Box<Self>) -> ParseResult<Box<Self>>,
    {
        if !self.call_limit_tracker.count_call() {
            return Err(self);
        }
        match f(self) {
            Ok(state) | Err(state) => Ok(state),
        }
    }

    /// Runs `f` until it fails, then succeeds; `f` must fail once it makes no progress.
    #[inline]
    pub fn repeat<F>(mut self: Box<Self>, mut f: F) -> ParseResult<Box<Self>>
    where
        F: FnMut(Box<Self>) -> ParseResult<Box<Self>>,
    {
        if !self.call_limit_tracker.count_call() {
            return Err(self);
        }
        loop {
            match f(self) {
                Ok(state) => self = state,
                Err(state) => return Ok(state),
            }
        }
    }

    /// Runs `f` under `atomicity`, then puts the atomicity before back.
    #[inline]
    pub fn atomic<F>(mut self: Box<Self>, atomicity: Atomicity, f: F) -> ParseResult<Box<Self>>
    where
        F: FnOnce(Box<Self>) -> ParseResult<Box<Self>>,
    {
        if !self.call_limit_tracker.count_call() {
            return Err(self);
        }
        let initial = self.atomicity;
        self.atomicity = atomicity;
        let result = f(self);
        let restored = |mut state: Box<Self>| {
            state.atomicity = initial;
            state
        };
        result.map(restored).map_err(restored)
    }

    /// Runs `f` without consuming input or changing the match stack: a positive lookahead
    /// succeeds when `f` does, a negative one when `f` fails.
    #[inline]
    pub fn lookahead<F>(mut self: Box<Self>, is_positive: bool, f: F) -> ParseResult<Box<Self>>
    where
        F: FnOnce(Box<Self>) -> ParseResult<Box<Self>>,
    {
        if !self.call_limit_tracker.count_call() {
            return Err(self);
        }
        let initial_mode = self.lookahead;
        self.lookahead = match (is_positive, initial_mode) {
            (true, Lookahead::None) => Lookahead::Positive,
            (true, mode) => mode,
            (false, Lookahead::Negative) => Lookahead::Positive,
            (false, _) => Lookahead::Negative,
        };
        let initial = self.position.pos();
        self.stack.snapshot();
        let result = f(self);
        let matched = result.is_ok();
        let mut state = match result {
            Ok(state) | Err(state) => state,
        };
        state.position.move_internal(initial);
        state.lookahead = initial_mode;
        state.stack.restore();
        if matched == is_positive {
            Ok(state)
        } else {
            Err(state)
        }
    }

    /// Moves past `text` when the input continues with exactly its bytes.
    #[inline]
    pub fn match_string(mut self: Box<Self>, text: &str) -> ParseResult<Box<Self>> {
        let (state, matched) = match self.position.match_string_in(self.inline_input, text) {
            Some(matched) => (self, matched),
            None => {
                self.match_out_of_line(|position| position.match_string(text), || ParsingToken::Literal(text.to_owned()))
            }
        };
        state.outcome(matched)
    }

    /// Moves past the characters that match those of `text` without regard to letter case.
    ///
    /// The characters are compared one by one, by their simple case folding: `^"straße"`
    /// matches `STRAẞE` (capital sharp s) and `^"σοφία"` matches `ΣΟΦΊΑ`, but not `STRASSE`,
    /// since one character never matches two.
    #[inline]
    pub fn match_insensitive(mut self: Box<Self>, text: &str) -> ParseResult<Box<Self>> {
        let (state, matched) = if self.parse_attempts.enabled() {
            self.match_out_of_line(
                |position| position.match_insensitive(text),
                || ParsingToken::InsensitiveLiteral(text.to_owned()),
            )
        } else {
            let matched = self.position.match_insensitive(text);
            (self, matched)
        };
        state.outcome(matched)
    }

    /// Moves past one character in `range`, both of its ends included (`'a'..'z'` matches
    /// `z`).
    #[inline]
    pub fn match_range(mut self: Box<Self>, range: Range<char>) -> ParseResult<Box<Self>> {
        let (start, end) = (range.start, range.end);
        let (state, matched) = match self.position.match_range_in(self.inline_input, start, end) {
            Some(matched) => (self, matched),
            None => {
                self.match_out_of_line(|position| position.match_range(start, end), || ParsingToken::Range { start, end })
            }
        };
        state.outcome(matched)
    }

    /// Moves past the next character when `predicate` holds for it, as for the predicates of
    /// [`unicode`](crate::unicode).
    #[inline]
    pub fn match_char_by<F: FnOnce(char) -> bool>(mut self: Box<Self>, predicate: F) -> ParseResult<Box<Self>> {
        let (state, matched) = if self.parse_attempts.enabled() {
            self.match_out_of_line(|position| position.match_char_by(predicate), || ParsingToken::BuiltinRule)
        } else {
            let matched = self.position.match_char_by(predicate);
            (self, matched)
        };
        state.outcome(matched)
    }

    /// Moves forward by `count` characters; fails, without moving, when fewer follow.
    #[inline]
    pub fn skip(mut self: Box<Self>, count: usize) -> ParseResult<Box<Self>> {
        if self.position.skip(count) {
            Ok(self)
        } else {
            Err(self)
        }
    }

    /// Moves to the nearest place where one of `strings` begins, or to the end of the input;
    /// always succeeds.
    #[inline]
    pub fn skip_until(mut self: Box<Self>, strings: &[&str]) -> ParseResult<Box<Self>> {
        self.position.skip_until(strings);
        Ok(self)
    }

    /// Succeeds at the start of the input.
    #[inline]
    pub fn start_of_input(self: Box<Self>) -> ParseResult<Box<Self>> {
        if self.position.at_start() {
            Ok(self)
        } else {
            Err(self)
        }
    }

    /// Succeeds at the end of the input.
    #[inline]
    pub fn end_of_input(self: Box<Self>) -> ParseResult<Box<Self>> {
        if self.position.at_end() {
            Ok(self)
        } else {
            Err(self)
        }
    }

    /// Runs `f` and, when it succeeds, pushes the text it matched onto the match stack.
    #[inline]
    pub fn stack_push<F>(self: Box<Self>, f: F) -> ParseResult<Box<Self>>
    where
        F: FnOnce(Box<Self>) -> ParseResult<Box<Self>>,
    {
        let start = self.position;
        f(self).map(|mut state| {
            let span = start.span(&state.position);
            state.stack.push(SpanOrLiteral::Span(span));
            state
        })
    }

    /// Matches the text of the top entry of the match stack, leaving the stack as it is; fails
    /// on an empty stack.
    #[inline]
    pub fn stack_peek(self: Box<Self>) -> ParseResult<Box<Self>> {
        match self.stack.peek().cloned() {
            Some(top) => self.match_string(top.as_str()),
            None => Err(self),
        }
    }

    /// Matches the text of the top entry of the match stack and, when it matched, removes the
    /// entry; fails on an empty stack.
    #[inline]
    pub fn stack_pop(self: Box<Self>) -> ParseResult<Box<Self>> {
        self.stack_peek().map(|mut state| {
            state.stack.pop();
            state
        })
    }

    /// Removes the top entry of the match stack without matching anything; fails on an empty
    /// stack.
    #[inline]
    pub fn stack_drop(mut self: Box<Self>) -> ParseResult<Box<Self>> {
        match self.stack.pop() {
            Some(_) => Ok(self),
            None => Err(self),
        }
    }

    /// Matches the texts of all entries of the match stack, from the top one down, leaving the
    /// stack as it is.
    #[inline]
    pub fn stack_match_peek(self: Box<Self>) -> ParseResult<Box<Self>> {
        let all = 0..self.stack.len();
        self.match_stack_entries(all, MatchDir::TopToBottom)
    }

    /// Matches the texts of all entries of the match stack, from the top one down, and removes
    /// them when they all matched.
    #[inline]
    pub fn stack_match_pop(self: Box<Self>) -> ParseResult<Box<Self>> {
        self.stack_match_peek().map(|mut state| {
            while state.stack.pop().is_some() {}
            state
        })
    }

    /// Matches the texts of the entries that the slice `start..end` of the match stack selects,
    /// in the order `dir`, leaving the stack as it is. The bounds count from the bottom entry
    /// (0), negative ones from the top (-1 is the top entry); an absent end is the top. The match
    /// fails when a bound lies outside the stack or `start` lies after `end`.
    #[inline]
    pub fn stack_match_peek_slice(self: Box<Self>, start: i32, end: Option<i32>, dir: MatchDir) -> ParseResult<Box<Self>> {
        let length = self.stack.len();
        let resolve = |bound: i32| {
            let bound = isize::try_from(bound).ok()?;
            let index = if bound < 0 { length.checked_sub(bound.unsigned_abs())? } else { bound as usize };
            (index <= length).then_some(index)
        };
        match (resolve(start), end.map_or(Some(length), resolve)) {
            (Some(start), Some(end)) if start <= end => self.match_stack_entries(start..end, dir),
            _ => Err(self),
        }
    }

    /// Runs `f`; when it fails, brings the match stack back to what it was before.
    #[inline]
    pub fn restore_on_err<F>(mut self: Box<Self>, f: F) -> ParseResult<Box<Self>>
    where
        F: FnOnce(Box<Self>) -> ParseResult<Box<Self>>,
    {
        self.stack.snapshot();
        match f(self) {
            Ok(mut state) => {
                state.stack.clear_snapshot();
                Ok(state)
            }
            Err(mut state) => {
                state.stack.restore();
                Err(state)
            }
        }
    }

    /// Matches the texts of the stack entries `entries` one after another in the order `dir`;
    /// on failure the position is put back.
    fn match_stack_entries(mut self: Box<Self>, entries: Range<usize>, dir: MatchDir) -> ParseResult<Box<Self>> {
        let initial = self.position.pos();
        for step in 0..entries.len() {
            let index = match dir {
                MatchDir::BottomToTop => entries.start + step,
                MatchDir::TopToBottom => entries.end - 1 - step,
            };
            let entry = self.stack.as_slice()[index].clone();
            self = match self.match_string(entry.as_str()) {
                Ok(state) => state,
                Err(mut state) => {
                    state.position.move_internal(initial);
                    return Err(state);
                }
            };
        }
        Ok(self)
    }

    /// The state as the result of a match: success when `matched`. Built from a flag, not
    /// passed on from the operation that matched, so that the alternatives after a failure see
    /// a constant.
    #[inline(always)]
    fn outcome(self: Box<Self>, matched: bool) -> ParseResult<Box<Self>> {
        if matched {
            Ok(self)
        } else {
            Err(self)
        }
    }

    #[inline]
    fn makes_tokens(&self) -> bool {
        self.lookahead == Lookahead::None && self.atomicity != Atomicity::Atomic
    }

    /// Appends `token`. Growing is left to a call out of line, so that where a rule is inlined
    /// the common case is a compare and the stores.
    #[inline]
    fn push_token(mut self: Box<Self>, token: QueueableToken<R>) -> Box<Self> {
        if self.queue.len() < self.queue.capacity() {
            self.queue.push(token);
            self
        } else {
            self.push_token_growing(token)
        }
    }

    /// Appends `token` to a full queue; past the longest queue no token could hold the index of
    /// its pair.
    #[cold]
    #[inline(never)]
    fn push_token_growing(mut self: Box<Self>, token: QueueableToken<R>) -> Box<Self> {
        if self.queue.len() >= MAX_QUEUE_LENGTH {
            panic!("a parse cannot queue more than {MAX_QUEUE_LENGTH} tokens");
        }
        self.queue.push(token);
        self
    }

    /// The panic of a rule whose start token is gone from the queue, which only a body that
    /// changed the queue by other means than these operations could cause.
    #[cold]
    #[inline(never)]
    fn broken_queue(self: Box<Self>) -> ! {
        drop(self);
        unreachable()
    }

    /// The number of rule attempts recorded at `pos`: all of them at the farthest position,
    /// none elsewhere.
    #[inline]
    fn attempts_at(&self, pos: usize) -> usize {
        if pos == self.farthest_pos {
            self.expected_rules.len() + self.unexpected_rules.len()
        } else {
            0
        }
    }

    /// Notes what a rule that begins needs of the attempt record when it ends.
    #[cold]
    #[inline(never)]
    fn mark_attempts(mut self: Box<Self>) -> Box<Self> {
        let start = self.position.pos();
        let at_farthest = start == self.farthest_pos;
        let mark = AttemptMark {
            start,
            expected_index: if at_farthest { self.expected_rules.len() } else { 0 },
            unexpected_index: if at_farthest { self.unexpected_rules.len() } else { 0 },
            start_stacks: self.parse_attempts.call_stacks_number(),
            start_max_pos: self.parse_attempts.max_pos(),
        };
        self.attempt_marks.push(mark);
        self
    }

    /// Records the attempt of a rule once its body has run: a failure outside a negative
    /// lookahead or a match inside one, and the rule's exit of the detailed record.
    #[cold]
    #[inline(never)]
    fn record_rule_attempt(mut self: Box<Self>, rule: R, matched: bool) -> Box<Self> {
        // Pushed by the same rule, since the record is on for the whole parse.
        let mark = self.attempt_marks.pop().unwrap_or_else(|| unreachable());
        let start = mark.start;
        let negative = self.lookahead == Lookahead::Negative;
        if matched == negative {
            self.track(rule, start, mark.expected_index, mark.unexpected_index, mark.expected_index + mark.unexpected_index);
        }
        if self.parse_attempts.enabled() && (matched || !negative) {
            let start_stacks = if self.parse_attempts.max_pos() > mark.start_max_pos { 0 } else { mark.start_stacks };
            if self.atomicity != Atomicity::Atomic {
                self.parse_attempts.try_add_new_stack_rule(rule, start_stacks);
            }
        }
        self
    }

    /// Records an attempt of `rule` begun at `pos`: expected when it failed outside a negative
    /// lookahead, unexpected when it matched inside one. Only the farthest position is kept,
    /// and a rule whose body recorded exactly one attempt there leaves that one in its place.
    fn track(&mut self, rule: R, pos: usize, expected_index: usize, unexpected_index: usize, attempts_before: usize) {
        if self.atomicity == Atomicity::Atomic {
            return;
        }
        let now = self.attempts_at(pos);
        if now > attempts_before && now - attempts_before == 1 {
            return;
        }
        if pos < self.farthest_pos {
            return;
        }
        if pos == self.farthest_pos {
            self.expected_rules.truncate(expected_index);
            self.unexpected_rules.truncate(unexpected_index);
        } else {
            self.expected_rules.clear();
            self.unexpected_rules.clear();
            self.farthest_pos = pos;
        }
        if self.lookahead == Lookahead::Negative {
            self.unexpected_rules.push(rule);
        } else {
            self.expected_rules.push(rule);
        }
    }

    /// Runs the match `attempt` where the bytes matched in line cannot decide it: at the end of
    /// the input, or while the detailed record is on, which then records the token that `token`
    /// names. Every such match comes here, so that after an in-line failure the next match finds
    /// the position and the byte still at hand.
    #[cold]
    #[inline(never)]
    fn match_out_of_line(
        mut self: Box<Self>,
        attempt: impl FnOnce(&mut Position<'i>) -> bool,
        token: impl FnOnce() -> ParsingToken,
    ) -> (Box<Self>, bool) {
        let start = self.position.pos();
        let matched = attempt(&mut self.position);
        if self.parse_attempts.enabled() {
            self.handle_token_parse_result(start, token(), matched);
        }
        (self, matched)
    }

    /// Records one token attempt begun at `start` in the detailed record.
    fn handle_token_parse_result(&mut self, start: usize, token: ParsingToken, matched: bool) {
        let pos = self.position.pos();
        let negative = self.lookahead == Lookahead::Negative;
        if matched {
            if negative {
                self.parse_attempts.try_add_new_token(token, start, pos, true);
            } else if pos > self.parse_attempts.max_pos() {
                self.parse_attempts.nullify_expected_tokens(pos);
            }
        } else if !negative {
            self.parse_attempts.try_add_new_token(token, start, pos, false);
        }
    }
}

/// The queue is reserved for one token per byte of input up to this many, so that a huge input
/// that makes few tokens does not ask for more room than it needs.
const MAX_RESERVED_TOKENS: usize = 1 << 26;

#[cfg(test)]
// Ranges are written as generated code writes them: both ends are included.
#[allow(clippy::almost_complete_range)]
mod tests {
    use super::*;

    #[allow(non_camel_case_types)]
    #[derive(Clone, Copy, Debug, Eq, Hash, Ord, PartialEq, PartialOrd)]
    enum Rule {
        a,
        b,
        c,
    }

    type State<'i> = Box<ParserState<'i, Rule>>;

    /// Runs `f` on a fresh state over `input`: whether it matched, and the state it handed back.
    fn run<'i>(input: &'i str, f: impl FnOnce(State<'i>) -> ParseResult<State<'i>>) -> (bool, State<'i>) {
        match f(ParserState::new(input)) {
            Ok(state) => (true, state),
            Err(state) => (false, state),
        }
    }

    /// The texts of the stack entries, bottom first.
    fn stack_texts<'s>(state: &'s ParserState<'_, Rule>) -> Vec<&'s str> {
        state.stack.as_slice().iter().map(SpanOrLiteral::as_str).collect()
    }

    fn push_each<'i>(state: State<'i>, texts: &[&'static str]) -> ParseResult<State<'i>> {
        texts.iter().try_fold(state, |state, text| state.stack_push(|state| state.match_string(text)))
    }

    /// The pairs of a parse, in their text form.
    fn pairs(input: &str, f: fn(State<'_>) -> ParseResult<State<'_>>) -> String {
        state(input, f).unwrap().map(|pair| pair.to_string()).collect::<Vec<_>>().join(", ")
    }

    #[test]
    fn rules_make_tokens_only_outside_lookahead_and_atomicity() {
        fn nested(state: State<'_>) -> ParseResult<State<'_>> {
            state.rule(Rule::a, |state| {
                state.sequence(|state| {
                    state
                        .rule(Rule::b, |state| state.match_string("x"))
                        .and_then(|state| state.lookahead(true, |state| state.rule(Rule::c, |state| state.match_string("y"))))
                        .and_then(|state| state.atomic(Atomicity::Atomic, |state| state.rule(Rule::c, |state| state.match_string("y"))))
                        .and_then(|state| state.atomic(Atomicity::CompoundAtomic, |state| state.rule(Rule::c, |state| state.skip(1))))
                })
            })
        }
        assert_eq!(pairs("xyé", nested), "a(0, 4, [b(0, 1), c(2, 4)])");
        // A rule that fails takes the tokens of its inner rules with it.
        fn failing(state: State<'_>) -> ParseResult<State<'_>> {
            state
                .rule(Rule::a, |state| {
                    state.sequence(|state| state.rule(Rule::b, |state| state.match_string("x")).and_then(|state| state.match_string("!")))
                })
                .or_else(|state| state.rule(Rule::c, |state| state.match_string("xy")))
        }
        assert_eq!(pairs("xy", failing), "c(0, 2)");
    }

    #[test]
    fn the_farthest_rule_attempts_are_kept() {
        // b fails at 1 after a matched at 0; c fails at 0, below the farthest position.
        let (matched, state) = run("xz", |state| {
            state
                .sequence(|state| state.rule(Rule::a, |state| state.match_string("x")).and_then(|state| state.rule(Rule::b, |state| state.match_string("y"))))
                .or_else(|state| state.rule(Rule::c, |state| state.match_string("q")))
        });
        assert!(!matched);
        assert_eq!((state.farthest_pos, &state.expected_rules[..]), (1, &[Rule::b][..]));

        // A rule whose body recorded exactly one attempt at its start leaves that one; with two,
        // it stands for them.
        let (_, state) = run("q", |state| state.rule(Rule::a, |state| state.rule(Rule::b, |state| state.match_string("x"))));
        assert_eq!(state.expected_rules, [Rule::b]);
        let (_, state) = run("q", |state| {
            state.rule(Rule::a, |state| {
                state.rule(Rule::b, |state| state.match_string("x")).or_else(|state| state.rule(Rule::c, |state| state.match_string("y")))
            })
        });
        assert_eq!(state.expected_rules, [Rule::a]);

        // Atomic rules record nothing; inside a negative lookahead a rule that matches is not
        // wanted, and one that fails records nothing.
        let (_, state) = run("x", |state| state.atomic(Atomicity::Atomic, |state| state.rule(Rule::a, |state| state.match_string("y"))));
        assert!(state.expected_rules.is_empty());
        let (matched, state) = run("x", |state| {
            state.lookahead(false, |state| {
                state.rule(Rule::a, |state| state.match_string("x")).and_then(|state| state.rule(Rule::b, |state| state.match_string("y")))
            })
        });
        assert!(matched);
        assert_eq!((&state.unexpected_rules[..], &state.expected_rules[..]), (&[Rule::a][..], &[][..]));
    }

    #[test]
    fn lookaheads_nest_and_put_everything_back() {
        let modes = |outer: bool, inner: bool| {
            let mut seen = None;
            let _ = run("", |state| {
                state.lookahead(outer, |state| {
                    state.lookahead(inner, |state| {
                        seen = Some(state.lookahead);
                        Ok(state)
                    })
                })
            });
            seen.unwrap()
        };
        assert_eq!(modes(true, true), Lookahead::Positive);
        assert_eq!(modes(true, false), Lookahead::Negative);
        assert_eq!(modes(false, false), Lookahead::Positive);
        assert_eq!(modes(false, true), Lookahead::Negative);

        let (matched, state) = run("aab", |state| {
            push_each(state, &["a"]).and_then(|state| {
                state.lookahead(true, |state| {
                    state.stack_pop().and_then(|state| push_each(state, &["b"])).and_then(|state| state.stack_drop())
                })
            })
        });
        assert!(matched);
        assert_eq!((state.position.pos(), state.lookahead, stack_texts(&state)), (1, Lookahead::None, vec!["a"]));
        // A negative lookahead whose body fails succeeds, and the other way round.
        assert!(run("a", |state| state.lookahead(false, |state| state.match_string("b"))).0);
        assert!(!run("a", |state| state.lookahead(false, |state| state.match_string("a"))).0);
    }

    #[test]
    fn sequences_options_repetitions_and_atomicity_put_back_what_they_must() {
        let (matched, state) = run("abx", |state| {
            state.sequence(|state| {
                state.rule(Rule::a, |state| state.match_string("a")).and_then(|state| state.match_string("b")).and_then(|state| state.match_string("c"))
            })
        });
        assert!(!matched);
        assert_eq!((state.position.pos(), state.queue.len()), (0, 0));

        let (matched, state) = run("aab", |state| state.repeat(|state| state.match_string("a")).and_then(|state| state.optional(|state| state.match_string("c"))));
        assert!(matched);
        assert_eq!(state.position.pos(), 2);

        let (_, state) = run("", |state| state.atomic(Atomicity::CompoundAtomic, |state| state.atomic(Atomicity::Atomic, |state| state.match_string("x"))));
        assert_eq!(state.atomicity, Atomicity::NonAtomic);
    }

    #[test]
    fn primitives_match_and_move_only_on_success() {
        let matches = |input: &'static str, f: fn(State<'static>) -> ParseResult<State<'static>>| {
            let (matched, state) = run(input, f);
            (matched, state.position.pos())
        };
        assert_eq!(matches("z", |state| state.match_range('a'..'z')), (true, 1));
        assert_eq!(matches("", |state| state.match_range('a'..'a')), (false, 0));
        assert_eq!(matches("é", |state| state.match_range('\u{0}'..'\u{7f}')), (false, 0));
        assert_eq!(matches("ab", |state| state.skip(3)), (false, 0));
        assert_eq!(matches("ab", |state| state.skip(2)), (true, 2));
        assert_eq!(matches("xy", |state| state.skip_until(&["q"])), (true, 2));
        assert_eq!(matches("αβ", |state| state.match_char_by(crate::unicode::GREEK)), (true, 2));
        assert_eq!(matches("a", |state| state.match_char_by(crate::unicode::GREEK)), (false, 0));
        assert_eq!(matches("", |state| state.start_of_input().and_then(|state| state.end_of_input())), (true, 0));
        assert_eq!(matches("a", |state| state.skip(1).and_then(|state| state.start_of_input())), (false, 1));
    }

    #[test]
    fn insensitive_literals_compare_the_case_folding_of_each_character() {
        let cases = [
            ("select", "SeLeCt", true),
            ("σοφία", "ΣΟΦΊΑ", true),
            // Final sigma, sigma and capital sigma fold alike; the Kelvin sign folds to k.
            ("ς", "Σ", true),
            ("ς", "σ", true),
            ("k", "\u{212A}", true),
            ("straße", "STRAẞE", true),
            ("straße", "STRASSE", false),
            ("ab", "a", false),
            ("é", "É", true),
            ("é", "E", false),
        ];
        for (text, input, expected) in cases {
            let (matched, state) = run(input, |state| state.match_insensitive(text));
            assert_eq!(matched, expected, "{text:?} on {input:?}");
            assert_eq!(state.position.pos(), if expected { input.len() } else { 0 }, "{text:?} on {input:?}");
        }
    }

    #[test]
    fn peek_pop_and_drop_fail_on_an_empty_stack() {
        for op in [ParserState::stack_peek, ParserState::stack_pop, ParserState::stack_drop] {
            assert!(!run("a", op).0);
        }
        // All the entries of no entries are matched at once.
        assert!(run("a", ParserState::stack_match_peek).0);
        assert!(run("a", ParserState::stack_match_pop).0);

        let (matched, state) = run("aba", |state| push_each(state, &["a", "b"]).and_then(|state| state.stack_pop()));
        assert!(!matched);
        assert_eq!((state.position.pos(), stack_texts(&state)), (2, vec!["a", "b"]));
        let (matched, state) = run("abb", |state| push_each(state, &["a", "b"]).and_then(|state| state.stack_pop()));
        assert!(matched);
        assert_eq!((state.position.pos(), stack_texts(&state)), (3, vec!["a"]));
    }

    #[test]
    fn all_entries_match_from_the_top_down() {
        let (matched, state) = run("abcba", |state| push_each(state, &["a", "b", "c"]).and_then(|state| state.stack_match_peek()));
        assert!(!matched);
        assert_eq!(state.position.pos(), 3, "a failed match puts the position back");
        let (matched, state) = run("abccba", |state| push_each(state, &["a", "b", "c"]).and_then(|state| state.stack_match_pop()));
        assert!(matched);
        assert_eq!((state.position.pos(), stack_texts(&state)), (6, vec![]));
    }

    #[test]
    fn slices_count_from_the_bottom_or_from_the_top() {
        // The entries a, b, c; None: the slice does not exist, so the match fails.
        let cases = [
            (0, None, Some("abc")),
            (1, None, Some("bc")),
            (0, Some(-1), Some("ab")),
            (-1, None, Some("c")),
            (-3, Some(2), Some("ab")),
            (1, Some(1), Some("")),
            (3, None, Some("")),
            (0, Some(3), Some("abc")),
            (2, Some(1), None),
            (4, None, None),
            (0, Some(4), None),
            (-4, None, None),
            (0, Some(-4), None),
            (i32::MIN, None, None),
        ];
        for (start, end, expected) in cases {
            for dir in [MatchDir::BottomToTop, MatchDir::TopToBottom] {
                let text = expected.map(|text| match dir {
                    MatchDir::BottomToTop => text.to_owned(),
                    MatchDir::TopToBottom => text.chars().rev().collect(),
                });
                let input = format!("abc{}", text.as_deref().unwrap_or(""));
                let (matched, state) = run(&input, |state| {
                    push_each(state, &["a", "b", "c"]).and_then(|state| state.stack_match_peek_slice(start, end, dir))
                });
                assert_eq!(matched, text.is_some(), "{start}..{end:?} {dir:?}");
                assert_eq!((state.position.pos(), stack_texts(&state)), (input.len(), vec!["a", "b", "c"]), "{start}..{end:?}");
            }
        }
    }

    #[test]
    fn a_failed_part_restores_the_stack_and_a_match_keeps_it() {
        let (matched, state) = run("abx", |state| {
            push_each(state, &["a"]).and_then(|state| {
                state
                    .restore_on_err(|state| {
                        state.sequence(|state| {
                            state.stack_drop().and_then(|state| push_each(state, &["b"])).and_then(|state| state.match_string("y"))
                        })
                    })
                    .or_else(|state| state.restore_on_err(|state| push_each(state, &["b"])))
            })
        });
        assert!(matched);
        assert_eq!(stack_texts(&state), ["a", "b"]);
    }

    #[test]
    fn restores_nest_over_every_change_of_the_stack() {
        // Inside an outer snapshot, an inner part that pops below what the outer one left
        // untouched and then succeeds; the outer part then fails and must get back a, b, c.
        let (matched, state) = run("abcxy", |state| {
            push_each(state, &["a", "b", "c"]).and_then(|state| {
                state.restore_on_err(|state| {
                    state
                        .stack_drop()
                        .and_then(|state| {
                            state.restore_on_err(|state| {
                                state.stack_drop().and_then(|state| state.stack_drop()).and_then(|state| push_each(state, &["x"]))
                            })
                        })
                        .and_then(|state| push_each(state, &["y"]))
                        .and_then(|state| state.match_string("!"))
                })
            })
        });
        assert!(!matched);
        assert_eq!(stack_texts(&state), ["a", "b", "c"]);
    }

    #[test]
    fn a_call_limit_stops_every_combinator_after_it() {
        let mut state = ParserState::<Rule>::with_settings("aaaa", 3, true, false);
        state = state.optional(Ok).unwrap();
        state = state.optional(Ok).unwrap();
        state = state.repeat(|state| state.match_string("a")).unwrap();
        assert!(!state.call_limit_tracker.refused);
        let state = state.sequence(Ok).unwrap_err();
        assert!(state.call_limit_tracker.refused);
    }
}
