//! Implicit whitespace and comments in derived parsers: the four ways a grammar can have
//! `WHITESPACE` and `COMMENT`, the modifiers they can carry, and where nothing is skipped.

use torv::Parser;
use torv_e2e_cases::{end_of, shown};

mod neither {
    #[derive(torv_derive::Parser)]
    #[grammar_inline = r##"pair = { "a" ~ "b" }"##]
    pub struct P;
}

mod whitespace {
    #[derive(torv_derive::Parser)]
    #[grammar_inline = r##"WHITESPACE = _{ " " } pair = { "a" ~ "b" }"##]
    pub struct P;
}

mod comment {
    #[derive(torv_derive::Parser)]
    #[grammar_inline = r##"COMMENT = _{ "#" ~ (!"\n" ~ ANY)* ~ "\n" } pair = { "a" ~ "b" }"##]
    pub struct P;
}

mod both {
    #[derive(torv_derive::Parser)]
    #[grammar_inline = r##"
WHITESPACE = _{ " " }
COMMENT    = _{ "#" ~ (!"\n" ~ ANY)* ~ "\n" }
pair       = { "a" ~ "b" }
"##]
    pub struct P;
}

#[test]
fn what_is_skipped_depends_on_which_of_whitespace_and_comment_the_grammar_has() {
    // Whether `pair` matches the input whole, with neither rule, with WHITESPACE, with
    // COMMENT, with both.
    let cases = [
        ("ab", [true, true, true, true]),
        ("a  b", [false, true, false, true]),
        ("a#c\nb", [false, false, true, true]),
        ("a#c\n#d\nb", [false, false, true, true]),
        ("a #c\n  #d\n b", [false, false, false, true]),
        ("a# c\nb", [false, false, true, true]),
        // Whitespace is not a comment's end.
        ("a #c b", [false, false, false, false]),
    ];
    for (input, matches) in cases {
        let whole = [
            end_of::<neither::P, _>(neither::Rule::pair, input),
            end_of::<whitespace::P, _>(whitespace::Rule::pair, input),
            end_of::<comment::P, _>(comment::Rule::pair, input),
            end_of::<both::P, _>(both::Rule::pair, input),
        ]
        .map(|end| end == Some(input.len()));
        assert_eq!(whole, matches, "{input:?}");
    }
}

mod with_pairs {
    // A normal WHITESPACE makes a pair each time it matches, an atomic one too; the rules they
    // call make none, since their bodies are atomic. A compound-atomic COMMENT keeps the pairs
    // of the rules it calls, and nothing is skipped inside it.
    #[derive(torv_derive::Parser)]
    #[grammar_inline = r##"
WHITESPACE = { " " | tab }
COMMENT    = ${ "#" ~ word }
tab        = { "\t" }
word       = { ASCII_ALPHA+ }
pair       = { "a" ~ "b" }
"##]
    pub struct Normal;
}

mod atomic_whitespace {
    #[derive(torv_derive::Parser)]
    #[grammar_inline = r##"
WHITESPACE = @{ " "+ }
COMMENT    = { "#" ~ word }
word       = { ASCII_ALPHA+ }
pair       = { "a" ~ "b" }
"##]
    pub struct Atomic;
}

#[test]
fn whitespace_and_comment_rules_that_are_not_silent_make_pairs() {
    use with_pairs::{Normal, Rule};
    let cases = [
        ("a \tb", Some("[pair(0, 4, [WHITESPACE(1, 2), WHITESPACE(2, 3)])]")),
        ("a#x b", Some("[pair(0, 5, [COMMENT(1, 3, [word(2, 3)]), WHITESPACE(3, 4)])]")),
        ("a# x b", None),
    ];
    for (input, expected) in cases {
        assert_eq!(shown(Normal::parse(Rule::pair, input)).ok().as_deref(), expected, "{input:?}");
    }

    use atomic_whitespace::{Atomic, Rule as AtomicRule};
    assert_eq!(
        shown(Atomic::parse(AtomicRule::pair, "a  #x  b")),
        Ok("[pair(0, 8, [WHITESPACE(1, 3), COMMENT(3, 5), WHITESPACE(5, 7)])]".to_owned())
    );
}

mod places {
    #[derive(torv_derive::Parser)]
    #[grammar_inline = r##"
WHITESPACE = _{ " " }
pair       = { "a" ~ "b" }
whole      = { SOI ~ "a" ~ "b" ~ EOI }
list       = { "a"* }
counted    = { "a"{3} }
entry      = { key ~ "=" ~ value ~ unit? }
key        = @{ ASCII_ALPHA }
value      = @{ ASCII_DIGIT+ }
unit       = { "kg" }
token      = @{ "a" ~ inner }
compound   = ${ "a" ~ inner }
inner      = { "b" ~ "c" }
outer      = { "a" ~ silent }
silent     = _{ "b" ~ "c" }
"##]
    pub struct P;
}

#[test]
fn whitespace_is_skipped_between_items_and_repetitions_only_outside_atomic_rules() {
    use places::{Rule, P};
    let cases = [
        // Nothing before the first item or after the last, unless SOI and EOI are items.
        (Rule::pair, " ab", None),
        (Rule::pair, "a b ", Some(3)),
        (Rule::whole, "  a b  ", Some(7)),
        (Rule::list, "a a  a ", Some(6)),
        (Rule::counted, "a a a", Some(5)),
        // The space skipped before an optional item that matched nothing stays in the pair.
        (Rule::entry, "w = 5   ", Some(8)),
        (Rule::entry, "w = 5 kg", Some(8)),
        // Atomic and compound-atomic rules skip nothing, nor do the rules they call.
        (Rule::token, "abc", Some(3)),
        (Rule::token, "ab c", None),
        (Rule::token, "a bc", None),
        (Rule::compound, "ab c", None),
        (Rule::outer, "a b c", Some(5)),
    ];
    for (rule, input, end) in cases {
        assert_eq!(end_of::<P, _>(rule, input), end, "{rule:?} on {input:?}");
    }
    assert_eq!(shown(P::parse(Rule::compound, "abc")), Ok("[compound(0, 3, [inner(1, 3)])]".to_owned()));
}
