//! Random valid grammars, each derived with `#[derive(Parser)]` in a module of its own, with an
//! input that the grammar was written to match. The build script writes them (see `build.rs`);
//! [`GRAMMARS`] lists them.

use torv::error::Error;
use torv::iterators::Pairs;
use torv::RuleType;

/// One generated grammar and the parses of its input.
pub struct Grammar {
    /// The module's name.
    pub name: &'static str,
    pub grammar: &'static str,
    pub input: &'static str,
    /// Parses the input from each rule of the grammar, the first rule first: the outcome of
    /// each in text form, as [`shown`] gives it.
    pub parse_from_every_rule: fn() -> Vec<Result<String, String>>,
}

/// The pairs as a list, or the error's report.
pub fn shown<R: RuleType>(result: Result<Pairs<'_, R>, Error<R>>) -> Result<String, String> {
    result.map(|pairs| format!("{pairs:?}")).map_err(|error| error.to_string())
}

include!(concat!(env!("OUT_DIR"), "/grammars.rs"));
