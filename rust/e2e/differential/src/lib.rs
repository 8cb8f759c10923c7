//! The parser derived from the grammar of the grammar language (torv_meta/grammar/torv.torv),
//! whose pairs and errors must be those of the C++ grammar-language parser on every text; the
//! test of this crate compares them over a corpus that the C++ side writes.

use std::fmt::Write as _;

use torv::error::{ErrorVariant, OffsetLocation};
use torv::Parser as _;
use torv_derive::Parser;

/// The parser of the grammar language, derived from its grammar.
#[derive(Parser)]
#[grammar = "../../../torv_meta/grammar/torv.torv"]
pub struct MetaParser;

/// Every rule, in the order of the enumeration: `EOI` first, then the grammar's order.
pub fn every_rule() -> impl Iterator<Item = Rule> {
    std::iter::once(Rule::EOI).chain(Rule::all_rules().iter().copied())
}

/// The outcome of parsing `text` from `rule`, in the form that the C++ side writes
/// (tests/differential/main.cpp): a line `== RULE`, then `pairs` and each top-level pair in
/// display form on a line of its own, or the error: its offset, its rules or message and its
/// rendered report.
pub fn write_outcome(out: &mut String, rule: Rule, text: &str) {
    writeln!(out, "== {rule:?}").unwrap();
    let error = match MetaParser::parse(rule, text) {
        Ok(pairs) => {
            out.push_str("pairs\n");
            for pair in pairs {
                writeln!(out, "{pair}").unwrap();
            }
            return;
        }
        Err(error) => error,
    };
    match error.location {
        OffsetLocation::Pos(pos) => writeln!(out, "error at {pos}"),
        OffsetLocation::Span((start, end)) => writeln!(out, "error over {start}..{end}"),
    }
    .unwrap();
    match &error.variant {
        ErrorVariant::Parsing { expected, unexpected } => {
            writeln!(out, "expected: {}\nunexpected: {}", rule_list(expected), rule_list(unexpected)).unwrap()
        }
        ErrorVariant::Custom { message } => writeln!(out, "message: {message}").unwrap(),
    }
    writeln!(out, "{error}").unwrap();
}

fn rule_list(rules: &[Rule]) -> String {
    rules.iter().map(|rule| format!("{rule:?}")).collect::<Vec<_>>().join(", ")
}
