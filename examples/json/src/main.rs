//! Parses a JSON file with the parser that `#[derive(Parser)]` generates from `src/json.torv`,
//! and prints the tree of its pairs: each rule that matched, indented below the rule it is part
//! of, with the text it matched where no rule matched inside it.
//!
//! `cargo run --offline [FILE]`; without FILE it parses the sample.json beside this crate.

mod parser;

use std::path::PathBuf;
use std::process::ExitCode;

use torv::iterators::Pair;
use torv::Parser;

use parser::{JsonParser, Rule};

fn main() -> ExitCode {
    let path = std::env::args_os()
        .nth(1)
        .map_or_else(|| PathBuf::from(env!("CARGO_MANIFEST_DIR")).join("sample.json"), PathBuf::from);
    let text = match std::fs::read_to_string(&path) {
        Ok(text) => text,
        Err(error) => {
            eprintln!("cannot read {}: {error}", path.display());
            return ExitCode::FAILURE;
        }
    };
    match JsonParser::parse(Rule::json, &text) {
        Ok(pairs) => {
            for pair in pairs {
                print_tree(pair, 0);
            }
            ExitCode::SUCCESS
        }
        Err(error) => {
            eprintln!("{} is not JSON:\n{error}", path.display());
            ExitCode::FAILURE
        }
    }
}

fn print_tree(pair: Pair<'_, Rule>, depth: usize) {
    let indent = "  ".repeat(depth);
    let rule = pair.as_rule();
    let mut inner = pair.clone().into_inner().peekable();
    match (inner.peek(), pair.as_str()) {
        (None, text) if !text.is_empty() => println!("{indent}{rule:?} {text}"),
        _ => println!("{indent}{rule:?}"),
    }
    for child in inner {
        print_tree(child, depth + 1);
    }
}
