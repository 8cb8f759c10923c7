//! Parsers derived with `#[derive(Parser)]` in a real build, and the helpers of the tests that
//! run them: every grammar of the user documentation (module [`docs`]), and the parsers that
//! the tests of other crates reach, such as a non-exhaustive `Rule` (module [`closed`]).

pub mod closed;
pub mod docs;

use torv::error::Error;
use torv::iterators::Pairs;
use torv::{Parser, RuleType};

/// The outcome of a parse in its text form: the pairs as a list, as in `[a(0, 1, [b(0, 1)])]`,
/// or the error's report.
pub fn shown<R: RuleType>(result: Result<Pairs<'_, R>, Error<R>>) -> Result<String, String> {
    result.map(|pairs| format!("{pairs:?}")).map_err(|error| error.to_string())
}

/// Where the parse of `input` from `rule` with `P` ends: the end of its last top-level pair (0
/// when it made none), or nothing when it fails.
pub fn end_of<P: Parser<R>, R: RuleType>(rule: R, input: &str) -> Option<usize> {
    P::parse(rule, input).ok().map(|pairs| pairs.last().map_or(0, |pair| pair.as_span().end()))
}
