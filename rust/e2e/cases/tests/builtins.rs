//! The built-in rules in derived parsers: the fixed ones (the stack rules are in stack.rs) and a
//! few of the Unicode ones.

use torv::Parser;
use torv_e2e_cases::{end_of, shown};

mod fixed {
    #[derive(torv_derive::Parser)]
    #[grammar_inline = r#"
any        = { ANY }
soi        = { SOI ~ "a" }
late_soi   = { "a" ~ SOI }
eoi        = { "a" ~ EOI }
newline    = { NEWLINE }
digit      = { ASCII_DIGIT }
nonzero    = { ASCII_NONZERO_DIGIT }
bin        = { ASCII_BIN_DIGIT }
oct        = { ASCII_OCT_DIGIT }
hex        = { ASCII_HEX_DIGIT }
lower      = { ASCII_ALPHA_LOWER }
upper      = { ASCII_ALPHA_UPPER }
alpha      = { ASCII_ALPHA }
alnum      = { ASCII_ALPHANUMERIC }
ascii      = { ASCII }
"#]
    pub struct P;
}

mod unicode {
    #[derive(torv_derive::Parser)]
    #[grammar_inline = r#"
alphabetic = { ALPHABETIC }
space      = { WHITE_SPACE }
upper      = { UPPERCASE_LETTER }
decimal    = { DECIMAL_NUMBER }
other      = { OTHER }
greek      = { GREEK }
han        = { HAN }
emoji      = { EMOJI }
"#]
    pub struct P;
}

/// Each input of `matching` is matched whole by `rule`, each of `failing` is not matched.
fn check<P: Parser<R>, R: torv::RuleType>(rule: R, matching: &[&str], failing: &[&str]) {
    for input in matching {
        assert_eq!(end_of::<P, R>(rule, input), Some(input.len()), "{rule:?} on {input:?}");
    }
    for input in failing {
        assert!(P::parse(rule, input).is_err(), "{rule:?} matches {input:?}");
    }
}

#[test]
fn fixed_rules_match_their_characters_bounds_included() {
    use fixed::{Rule, P};
    let cases: &[(Rule, &[&str], &[&str])] = &[
        (Rule::any, &["a", "\n", "é", "😀"], &[""]),
        (Rule::soi, &["a"], &[""]),
        (Rule::late_soi, &[], &["a"]),
        (Rule::newline, &["\n", "\r\n", "\r"], &["", " ", "\u{85}"]),
        (Rule::digit, &["0", "5", "9"], &["/", ":", "a", "٣"]),
        (Rule::nonzero, &["1", "9"], &["0", ":"]),
        (Rule::bin, &["0", "1"], &["2", "/"]),
        (Rule::oct, &["0", "7"], &["8", "9"]),
        (Rule::hex, &["0", "9", "a", "f", "A", "F"], &["g", "G", "`", "@", ":"]),
        (Rule::lower, &["a", "z"], &["A", "`", "{", "é"]),
        (Rule::upper, &["A", "Z"], &["a", "@", "[", "É"]),
        (Rule::alpha, &["a", "z", "A", "Z"], &["0", "_", "é"]),
        (Rule::alnum, &["a", "Z", "0", "9"], &["_", "-", "é"]),
        (Rule::ascii, &["\0", "a", "\x7f"], &["\u{80}", "é"]),
    ];
    for &(rule, matching, failing) in cases {
        check::<P, _>(rule, matching, failing);
    }
}

#[test]
fn a_newline_is_one_line_break_and_eoi_is_a_pair_at_the_end() {
    use fixed::{Rule, P};
    // "\r\n" is one newline; before "\n\r" the first newline is the line feed alone.
    assert_eq!(shown(P::parse(Rule::newline, "\r\n\r")), Ok("[newline(0, 2)]".to_owned()));
    assert_eq!(shown(P::parse(Rule::newline, "\n\r")), Ok("[newline(0, 1)]".to_owned()));
    assert_eq!(shown(P::parse(Rule::eoi, "a")), Ok("[eoi(0, 1, [EOI(1, 1)])]".to_owned()));
    let report = " --> 1:2\n  |\n1 | ab\n  |  ^---\n  |\n  = expected EOI";
    assert_eq!(shown(P::parse(Rule::eoi, "ab")), Err(report.to_owned()));
}

#[test]
fn unicode_rules_match_one_character_of_their_property() {
    use unicode::{Rule, P};
    let cases: &[(Rule, &[&str], &[&str])] = &[
        (Rule::alphabetic, &["a", "é", "ß", "日", "Ω"], &["1", "-", " ", "😀"]),
        (Rule::space, &[" ", "\t", "\u{a0}", "\u{3000}", "\u{2028}"], &["a", "\u{200b}", ""]),
        (Rule::upper, &["A", "É", "Ω", "Ж"], &["a", "ß", "1"]),
        (Rule::decimal, &["0", "٣", "९"], &["a", "½", "Ⅻ"]),
        // Control, format, private use and unassigned code points.
        (Rule::other, &["\0", "\u{ad}", "\u{e000}", "\u{378}"], &["a", " "]),
        (Rule::greek, &["α", "Ω"], &["a", "Ж"]),
        (Rule::han, &["日", "本"], &["ア", "a"]),
        (Rule::emoji, &["😀", "#"], &["a", "日"]),
    ];
    for &(rule, matching, failing) in cases {
        check::<P, _>(rule, matching, failing);
    }
    // One character, however many bytes: a second one is left.
    assert_eq!(shown(P::parse(Rule::han, "日本")), Ok("[han(0, 3)]".to_owned()));
}

mod own_definitions {
    // A grammar's own rule under the name of a built-in that is not reserved replaces it.
    #[derive(torv_derive::Parser)]
    #[grammar_inline = r#"
ASCII_DIGIT = { "x" }
LETTER      = _{ "y" }
word        = { ASCII_DIGIT ~ LETTER }
"#]
    pub struct P;
}

#[test]
fn a_grammar_may_define_rules_named_like_built_ins() {
    use own_definitions::{Rule, P};
    assert_eq!(shown(P::parse(Rule::word, "xy")), Ok("[word(0, 2, [ASCII_DIGIT(0, 1)])]".to_owned()));
    assert!(P::parse(Rule::word, "1a").is_err());
}
