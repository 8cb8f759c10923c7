//! Every derived parser, started from each of its rules, on a few short texts: it gives pairs
//! or an error, and never panics.

use std::panic;

use fuzz_accepted::PARSERS;

const TEXTS: &[&str] = &["", "a", "ab x", "abc\n", "0 9", "é日本\u{1F600}", "\"\\'", "((a))", "aaaaaaaaaaaaaaaa"];

#[test]
fn every_parser_parses_short_texts_without_panicking() {
    let mut panicked = Vec::new();
    for (grammar, parse) in PARSERS {
        for text in TEXTS {
            if panic::catch_unwind(|| parse(text)).is_err() {
                panicked.push(format!("{grammar} on {text:?}"));
            }
        }
    }
    assert!(panicked.is_empty(), "panicked: {panicked:#?}");
}
