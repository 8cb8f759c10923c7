//! The trait of every parser.

use crate::error::Error;
use crate::iterators::Pairs;
use crate::RuleType;

/// A parser over the rules `R`: what a derived parser implements.
pub trait Parser<R: RuleType> {
    /// Parses `input` from `rule`: the pairs of the rules matched, or the error at the
    /// farthest failure.
    // The signature that generated parsers implement, with the error unboxed.
    #[allow(clippy::result_large_err)]
    fn parse<'i>(rule: R, input: &'i str) -> Result<Pairs<'i, R>, Error<R>>;
}
