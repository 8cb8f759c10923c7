//! Expressions in derived parsers: case-insensitive literals, scans to a terminator (an atomic
//! rule's `(!x ~ ANY)*`), escapes, ordered choice and repetitions.

use torv::Parser;
use torv_e2e_cases::{end_of, shown};

mod insensitive {
    #[derive(torv_derive::Parser)]
    #[grammar_inline = r#"
select = { ^"select" }
strasse = { ^"straße" }
sophia = { ^"σοφία" }
kelvin = { ^"k" }
empty = { ^"" ~ "x" }
"#]
    pub struct P;
}

#[test]
fn a_case_insensitive_literal_compares_characters_by_their_simple_case_folding() {
    use insensitive::{Rule, P};
    let cases = [
        (Rule::select, "select", Some(6)),
        (Rule::select, "SeLeCt", Some(6)),
        (Rule::select, "SELECTED", Some(6)),
        (Rule::select, "selec", None),
        (Rule::select, "sel3ct", None),
        // Capital sharp s (3 bytes) folds to ß; one character never matches two.
        (Rule::strasse, "STRAẞE", Some(8)),
        (Rule::strasse, "Straße", Some(7)),
        (Rule::strasse, "STRASSE", None),
        (Rule::sophia, "ΣΟΦΊΑ", Some(10)),
        // The Kelvin sign folds to k.
        (Rule::kelvin, "\u{212a}", Some(3)),
        (Rule::kelvin, "K", Some(1)),
        (Rule::empty, "x", Some(1)),
    ];
    for (rule, input, end) in cases {
        assert_eq!(end_of::<P, _>(rule, input), end, "{rule:?} on {input:?}");
    }
}

mod scans {
    // Each `fast` rule is atomic, so its repetition becomes a scan for the terminators; the
    // `slow` rule of the same terminators is normal and tries them at every character.
    #[derive(torv_derive::Parser)]
    #[grammar_inline = r#"
fast_byte  = @{ (!"|" ~ ANY)* }
slow_byte  =  { (!"|" ~ ANY)* }
fast_text  = @{ (!"*/" ~ ANY)* }
slow_text  =  { (!"*/" ~ ANY)* }
fast_utf8  = @{ (!"é" ~ ANY)* }
slow_utf8  =  { (!"é" ~ ANY)* }
fast_two   = @{ (!("ab" | "b") ~ ANY)* }
slow_two   =  { (!("ab" | "b") ~ ANY)* }
fast_three = @{ (!("\n" | "\r" | "x") ~ ANY)* }
slow_three =  { (!("\n" | "\r" | "x") ~ ANY)* }
fast_many  = @{ (!("a" | "bb" | "*/" | "é" | "x") ~ ANY)* }
slow_many  =  { (!("a" | "bb" | "*/" | "é" | "x") ~ ANY)* }
fast_rule  = @{ (!uv ~ ANY)* }
slow_rule  =  { (!uv ~ ANY)* }
uv         = _{ "u" | "v" }
comment    = @{ "/*" ~ (!"*/" ~ ANY)* ~ "*/" }
"#]
    pub struct P;
}

#[test]
fn a_scan_stops_where_the_first_terminator_begins_as_the_repetition_does() {
    use scans::{Rule, P};
    let pairs = [
        (Rule::fast_byte, Rule::slow_byte),
        (Rule::fast_text, Rule::slow_text),
        (Rule::fast_utf8, Rule::slow_utf8),
        (Rule::fast_two, Rule::slow_two),
        (Rule::fast_three, Rule::slow_three),
        (Rule::fast_many, Rule::slow_many),
        (Rule::fast_rule, Rule::slow_rule),
    ];
    // Every text of up to four characters of this alphabet.
    let alphabet = ['a', 'b', '|', '*', '/', 'é', '\n', '\r', 'x', 'u'];
    let mut inputs = vec![String::new()];
    for length in 1..=4 {
        let shorter: Vec<String> = inputs.iter().filter(|input| input.chars().count() == length - 1).cloned().collect();
        for input in shorter {
            inputs.extend(alphabet.iter().map(|c| format!("{input}{c}")));
        }
    }
    for input in &inputs {
        for (fast, slow) in pairs {
            assert_eq!(end_of::<P, _>(fast, input), end_of::<P, _>(slow, input), "{fast:?} on {input:?}");
        }
    }
    // A scan that finds no terminator goes to the end of the input.
    let long = "é".repeat(1000) + "*";
    assert_eq!(end_of::<P, _>(Rule::fast_text, &long), Some(long.len()));
    assert_eq!(shown(P::parse(Rule::comment, "/* a * / b **/ c */")), Ok("[comment(0, 14)]".to_owned()));
    assert!(P::parse(Rule::comment, "/* a").is_err());
}

mod forms {
    #[derive(torv_derive::Parser)]
    #[grammar_inline = r#"
escapes  = { "\u{1F600}" ~ "tab\tand quote\"" ~ '\x41'..'\x5A' ~ "\x41\\\0" ~ '''..''' ~ "
" }
ordered  = { ("a" | "ab") ~ EOI }
greedy   = { "a"* ~ "a" }
exactly  = { "x"{3} }
at_least = { "x"{2,} }
at_most  = { "x"{,4} }
between  = { "x"{2,4} }
inverted = { "x"{5,2} }
"#]
    pub struct P;
}

#[test]
fn escapes_choices_and_repetitions_match_as_written() {
    use forms::{Rule, P};
    let cases = [
        (Rule::escapes, "😀tab\tand quote\"QA\\\0'\n", Some(24)),
        (Rule::escapes, "😀tab\tand quote\"[A\\\0'\n", None),
        // The first alternative that matches wins, and a repetition gives nothing back.
        (Rule::ordered, "a", Some(1)),
        (Rule::ordered, "ab", None),
        (Rule::greedy, "aaa", None),
        (Rule::exactly, "xxxx", Some(3)),
        (Rule::exactly, "xx", None),
        (Rule::at_least, "xxxxx", Some(5)),
        (Rule::at_least, "x", None),
        (Rule::at_most, "xxxxx", Some(4)),
        (Rule::at_most, "", Some(0)),
        (Rule::between, "xxxxx", Some(4)),
        (Rule::between, "x", None),
        // A minimum above the maximum: the maximum counts.
        (Rule::inverted, "xxxx", Some(2)),
        (Rule::inverted, "x", None),
    ];
    for (rule, input, end) in cases {
        assert_eq!(end_of::<P, _>(rule, input), end, "{rule:?} on {input:?}");
    }
}
