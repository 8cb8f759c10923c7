//! A rule set that uses the match stack, case-insensitive literals, Unicode classes and
//! skip-until, written as the derive emits it, parsed through `state`.

// Generated code: the grammar-file constant's type names its lifetime, and `all_rules` is for
// the users of a parser.
#[allow(clippy::redundant_static_lifetimes, dead_code)]
#[rustfmt::skip]
#[path = "grammars/stack.rs"]
mod grammar;

use grammar::{Rule, StackParser};
use torv::error::{ErrorVariant, OffsetLocation};
use torv::Parser;

fn parse(input: &str) -> Result<String, (usize, ErrorVariant<Rule>)> {
    match StackParser::parse(Rule::document, input) {
        Ok(pairs) => Ok(pairs.map(|pair| pair.to_string()).collect()),
        Err(error) => match error.location {
            OffsetLocation::Pos(pos) => Err((pos, error.variant)),
            OffsetLocation::Span(_) => unreachable!("a parse fails at a position"),
        },
    }
}

#[test]
fn items_that_match_what_the_stack_holds() {
    let cases = [
        // PUSH and POP around a PEEK in a negative lookahead: a raw string ends only at a quote
        // followed by as many hashes as it began with.
        (r#"r"a""#, "document(0, 4, [raw_string(0, 4, [raw_body(2, 3)]), EOI(4, 4)])"),
        (r###"r##"a"#b"##"###, "document(0, 11, [raw_string(0, 11, [raw_body(4, 8)]), EOI(11, 11)])"),
        // POP_ALL matches the pushed digits from the top down.
        ("12|21", "document(0, 5, [mirror(0, 5), EOI(5, 5)])"),
        ("1|1", "document(0, 3, [mirror(0, 3), EOI(3, 3)])"),
        // PEEK_ALL the same, leaving the entries for the two DROPs.
        ("ab=ba", "document(0, 5, [echo(0, 5), EOI(5, 5)])"),
        // PEEK[1..], PEEK[..-1] and PEEK[-1..] of the entries 1, 2, 3.
        ("<123:23:12:3>", "document(0, 13, [slice(0, 13), EOI(13, 13)])"),
        // A failed alternative that pushed restores the stack: the final !DROP finds it empty.
        ("ab>ab", "document(0, 5, [match(0, 5, [name(0, 2)]), EOI(5, 5)])"),
        ("ab!", "document(0, 3, [match(0, 3, [name(0, 2)]), EOI(3, 3)])"),
        // Implicit whitespace and comments between the items of a normal rule.
        ("12|21 ab> ab\n# end", "document(0, 18, [mirror(0, 5), match(6, 12, [name(6, 8)]), EOI(18, 18)])"),
    ];
    for (input, pairs) in cases {
        assert_eq!(parse(input), Ok(pairs.to_owned()), "{input:?}");
    }
}

#[test]
fn letter_case_and_unicode_classes() {
    let cases = [
        ("SELECT x", "document(0, 8, [keyword(0, 6), word(7, 8), EOI(8, 8)])"),
        // Capital sharp s folds to ß; two letters never match one.
        ("STRAẞE", "document(0, 8, [keyword(0, 8), EOI(8, 8)])"),
        ("STRASSE", "document(0, 7, [word(0, 7), EOI(7, 7)])"),
        ("ΣΟΦΊΑ", "document(0, 10, [keyword(0, 10), EOI(10, 10)])"),
        // A keyword followed by a letter is a word.
        ("selection", "document(0, 9, [word(0, 9), EOI(9, 9)])"),
        ("日本語 rust", "document(0, 14, [word(0, 9), word(10, 14), EOI(14, 14)])"),
    ];
    for (input, pairs) in cases {
        assert_eq!(parse(input), Ok(pairs.to_owned()), "{input:?}");
    }
}

#[test]
fn stack_mismatches_fail_where_the_items_begin() {
    let items = vec![Rule::EOI, Rule::mirror, Rule::echo, Rule::slice, Rule::r#match, Rule::keyword, Rule::word];
    let cases = [
        // Every item fails at the start, so the document stands for them all.
        ("12|12", (0, vec![Rule::document])),
        ("ab>ab ab>ba", (8, items.clone())),
        ("ab=ab", (2, items.clone())),
        // An unclosed raw string: raw_string fails, and word matches the r.
        ("r\"a", (1, items)),
    ];
    for (input, (pos, expected)) in cases {
        assert_eq!(parse(input), Err((pos, ErrorVariant::Parsing { expected, unexpected: vec![] })), "{input:?}");
    }
}
