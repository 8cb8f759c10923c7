//! The parsing runtime that the parsers derived by torv compile against.
//!
//! A derived parser implements [`Parser`]: its `parse` runs the grammar's rule functions on a
//! [`ParserState`] through [`state`], and gives back the matched rules as
//! [`Pairs`](iterators::Pairs) or a located [`Error`](error::Error) whose text form is a
//! compiler-style report.
//!
//! ```
//! use torv::{ParseResult, ParserState};
//!
//! #[derive(Clone, Copy, Debug, Eq, Hash, Ord, PartialEq, PartialOrd)]
//! enum Rule { greeting }
//!
//! fn greeting(state: Box<ParserState<'_, Rule>>) -> ParseResult<Box<ParserState<'_, Rule>>> {
//!     state.rule(Rule::greeting, |state| state.match_string("hello"))
//! }
//!
//! let pair = torv::state("hello", greeting).unwrap().next().unwrap();
//! assert_eq!((pair.as_rule(), pair.as_str()), (Rule::greeting, "hello"));
//!
//! let error = torv::state("help", greeting).unwrap_err();
//! assert_eq!(
//!     error.to_string(),
//!     " --> 1:1\n  |\n1 | help\n  | ^---\n  |\n  = expected greeting"
//! );
//! ```

#![forbid(unsafe_code)]
#![warn(missing_docs)]

mod byte_search;
pub mod error;
pub mod iterators;
mod parse_attempts;
mod parser;
mod parser_state;
mod position;
pub mod pratt_parser;
mod span;
pub mod stack;
pub mod unicode;

pub use parse_attempts::{ParseAttempt, ParseAttempts, ParsingToken, RulesCallStack};
pub use parser::Parser;
pub use parser_state::{
    set_call_limit, set_error_detail, state, Atomicity, BorrowedOrArc, Lookahead, MatchDir, ParseResult,
    ParserState, SpanOrLiteral,
};
pub use position::Position;
pub use span::{Lines, LinesSpan, Span};

/// What a grammar's rule enumeration offers the runtime: a small copyable value with equality,
/// a total order and a debug text (its name), that borrows nothing. Every type with these traits
/// has it.
pub trait RuleType: Copy + std::fmt::Debug + Eq + std::hash::Hash + Ord + 'static {}

impl<T: Copy + std::fmt::Debug + Eq + std::hash::Hash + Ord + 'static> RuleType for T {}
