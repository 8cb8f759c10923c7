//! Writes what the crate makes of each case of a case file (tests/reports/cases.txt at the
//! project's root): the rendered report of an error, or the pairs or error of a parse with the
//! JSON rule set. The C++ runtime writes the same for the same file
//! (tests/reports/report_table.cpp); the two outputs must be equal byte for byte.
//!
//! Usage: `cargo run --example report_table -- CASES`

#[allow(clippy::redundant_static_lifetimes, dead_code)]
#[rustfmt::skip]
#[path = "../tests/grammars/json.rs"]
mod json;

use std::process::ExitCode;

use torv::error::{Error, ErrorVariant};
use torv::{Parser, Position, Span};

#[allow(non_camel_case_types)]
#[derive(Clone, Copy, Debug, Eq, Hash, Ord, PartialEq, PartialOrd)]
enum Rule {
    a,
    b,
    c,
    d,
    x,
    y,
    term,
    expression,
}

const RULES: [Rule; 8] = [Rule::a, Rule::b, Rule::c, Rule::d, Rule::x, Rule::y, Rule::term, Rule::expression];

/// The words and quoted texts of one line of the case file.
struct Words<'l> {
    rest: &'l str,
}

impl Words<'_> {
    /// The next word, a quoted text unescaped (\n, \r, \t, \\, \" and \u{HEX}), or "|"; empty
    /// at the end.
    fn next(&mut self) -> String {
        self.rest = self.rest.trim_start_matches(' ');
        let Some(quoted) = self.rest.strip_prefix('"') else {
            let end = self.rest.find(' ').unwrap_or(self.rest.len());
            let word = self.rest[..end].to_owned();
            self.rest = &self.rest[end..];
            return word;
        };
        let mut text = String::new();
        let mut chars = quoted.char_indices();
        while let Some((at, c)) = chars.next() {
            match c {
                '"' => {
                    self.rest = &quoted[at + 1..];
                    break;
                }
                '\\' => match chars.next().map(|(_, escaped)| escaped) {
                    Some('n') => text.push('\n'),
                    Some('r') => text.push('\r'),
                    Some('t') => text.push('\t'),
                    Some('u') => {
                        let hex: String = chars.by_ref().map(|(_, c)| c).skip(1).take_while(|&c| c != '}').collect();
                        text.push(u32::from_str_radix(&hex, 16).ok().and_then(char::from_u32).expect("a code point"));
                    }
                    Some(escaped) => text.push(escaped),
                    None => {}
                },
                _ => text.push(c),
            }
        }
        text
    }
}

/// The input of an `input` line: its quoted texts one after the other, each as many times as
/// the word `xN` after it says.
fn input_of(words: &mut Words<'_>) -> String {
    let mut input = String::new();
    let mut text = String::new();
    loop {
        if words.rest.trim_start_matches(' ').starts_with('"') {
            text = words.next();
            input.push_str(&text);
            continue;
        }
        let word = words.next();
        if word.is_empty() {
            return input;
        }
        let times: usize = word[1..].parse().expect("a count");
        input.push_str(&text.repeat(times.saturating_sub(1)));
    }
}

fn error_case(input: &str, words: &mut Words<'_>, kind: &str) -> String {
    let mut number = || words.next().parse::<usize>().expect("an offset");
    let place = if kind == "pos" {
        Position::new(input, number()).map(Ok)
    } else {
        let start = number();
        Span::new(input, start, number()).map(Err)
    };
    let Some(place) = place else {
        return "no such place".to_owned();
    };
    let (mut expected, mut unexpected, mut custom, mut renamed) = (Vec::new(), Vec::new(), None, false);
    let mut rules: Option<&mut Vec<Rule>> = None;
    loop {
        let word = words.next();
        match word.as_str() {
            "" => break,
            "|" => {}
            "expected" => rules = Some(&mut expected),
            "unexpected" => rules = Some(&mut unexpected),
            "custom" => custom = Some(words.next()),
            "renamed" => renamed = true,
            name => match (RULES.iter().find(|rule| format!("{rule:?}") == name), rules.as_mut()) {
                (Some(rule), Some(rules)) => rules.push(*rule),
                _ => return format!("unknown word {name}"),
            },
        }
    }
    let variant = match custom {
        Some(message) => ErrorVariant::Custom { message },
        None => ErrorVariant::Parsing { expected, unexpected },
    };
    let mut error = match place {
        Ok(pos) => Error::new_from_pos(variant, pos),
        Err(span) => Error::new_from_span(variant, span),
    };
    if renamed {
        error = error.renamed_rules(|rule| format!("‹{rule:?}›"));
    }
    error.to_string()
}

fn json_case(text: &str) -> String {
    match json::JsonParser::parse(json::Rule::json, text) {
        Ok(pairs) => pairs.map(|pair| pair.to_string()).collect::<Vec<_>>().join(", "),
        Err(error) => error.to_string(),
    }
}

fn main() -> ExitCode {
    let Some(path) = std::env::args().nth(1) else {
        eprintln!("usage: report_table CASES");
        return ExitCode::from(2);
    };
    let cases = match std::fs::read_to_string(&path) {
        Ok(cases) => cases,
        Err(error) => {
            eprintln!("cannot read {path}: {error}");
            return ExitCode::from(2);
        }
    };
    let mut input = String::new();
    let mut out = String::new();
    for (index, line) in cases.lines().enumerate() {
        let mut words = Words { rest: line };
        let kind = words.next();
        if kind.is_empty() || kind.starts_with('#') {
            continue;
        }
        if kind == "input" {
            input = input_of(&mut words);
            continue;
        }
        out.push_str(&format!("== line {}\n", index + 1));
        let result = if kind == "json" { json_case(&words.next()) } else { error_case(&input, &mut words, &kind) };
        out.push_str(&result);
        out.push('\n');
    }
    print!("{out}");
    ExitCode::SUCCESS
}
