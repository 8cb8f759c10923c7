//! A parser whose `Rule` is `#[non_exhaustive]`: outside this crate, a `match` on it needs a
//! wildcard arm.
//!
//! ```
//! use torv_e2e_cases::closed::Rule;
//!
//! fn name(rule: Rule) -> &'static str {
//!     match rule {
//!         Rule::open => "open",
//!         Rule::close => "close",
//!         _ => "a rule added later",
//!     }
//! }
//! assert_eq!(name(Rule::close), "close");
//! ```
//!
//! ```compile_fail,E0004
//! use torv_e2e_cases::closed::Rule;
//!
//! fn name(rule: Rule) -> &'static str {
//!     match rule {
//!         Rule::open => "open",
//!         Rule::close => "close",
//!     }
//! }
//! ```

/// The parser of two brackets.
#[derive(torv_derive::Parser)]
#[grammar_inline = r#"open = { "(" } close = { ")" }"#]
#[non_exhaustive]
pub struct Brackets;
