//! The fenced blocks of the user documentation, docs/*.md, with a parser derived from the
//! grammar of each `torv` block (modules `grammar_N`, in page order), so that the tests can run
//! the outputs that the pages show through real derived parsers.

use torv::{Parser, RuleType};

include!(concat!(env!("OUT_DIR"), "/doc_blocks.rs"));

/// A block between a line "```TAG" and the next line "```".
pub struct Block {
    /// The page's file name, such as `grammar.md`.
    pub page: &'static str,
    /// The 1-based number of the block's first line of text.
    pub line: usize,
    /// What follows the opening "```", such as `torv` or `text,runtime`.
    pub tag: &'static str,
    /// The block's lines, joined by line feeds.
    pub text: &'static str,
    /// For a `torv` block, the parse with its grammar's parser (see [`outcome`]).
    pub parser: Option<DocParse>,
}

/// Parses an input (the second argument) from the rule of that name (the first), with the
/// rules renamed in the error report as the pairs of names (the third) say.
pub type DocParse = fn(&str, &str, &[(&str, &str)]) -> Result<String, String>;

/// Parses `input` with `P` from the rule among `rules` whose name is `rule`: the pairs' text
/// forms, one a line, or the error's report with the rules named in `renames` renamed.
///
/// # Panics
///
/// When no rule of `rules` is named `rule`.
pub fn outcome<P: Parser<R>, R: RuleType>(
    rules: &[R],
    rule: &str,
    input: &str,
    renames: &[(&str, &str)],
) -> Result<String, String> {
    let name = |rule: &R| format!("{rule:?}");
    let start = *rules.iter().find(|known| name(known) == rule).unwrap_or_else(|| panic!("no rule {rule}"));
    match P::parse(start, input) {
        Ok(pairs) => Ok(pairs.map(|pair| pair.to_string()).collect::<Vec<_>>().join("\n")),
        Err(error) => Err(error
            .renamed_rules(|rule| {
                let name = name(rule);
                renames.iter().find(|(old, _)| *old == name).map_or(name, |(_, new)| (*new).to_owned())
            })
            .to_string()),
    }
}
