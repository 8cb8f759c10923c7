//! The JSON rule set, written as the derive emits it, parsed through `state`: pairs, spans and
//! the errors of the farthest failure.

// Generated code: the grammar-file constant's type names its lifetime, and `all_rules` is for
// the users of a parser.
#[allow(clippy::redundant_static_lifetimes)]
#[rustfmt::skip]
#[path = "grammars/json.rs"]
mod grammar;

use grammar::{JsonParser, Rule};
use torv::error::{ErrorVariant, LineColLocation, OffsetLocation};
use torv::Parser;

/// The pairs of `input` in their text form, or the rendered error.
fn parse(input: &str) -> Result<String, String> {
    JsonParser::parse(Rule::json, input)
        .map(|pairs| pairs.map(|pair| pair.to_string()).collect::<Vec<_>>().join(", "))
        .map_err(|error| error.to_string())
}

#[test]
fn values_give_their_pairs() {
    let cases = [
        ("null", "null(0, 4), EOI(4, 4)"),
        (" true ", "true_(1, 5), EOI(6, 6)"),
        ("-0.5e+10", "number(0, 8), EOI(8, 8)"),
        (r#""a\"\u00e9""#, "string(0, 11), EOI(11, 11)"),
        ("[]", "array(0, 2), EOI(2, 2)"),
        (
            "[1, {\"a\": true}]",
            "array(0, 16, [number(1, 2), object(4, 15, [member(5, 14, [key(5, 8), true_(10, 14)])])]), EOI(16, 16)",
        ),
        (
            "{\"é\":\n\t[false,null]}",
            "object(0, 21, [member(1, 20, [key(1, 5), array(8, 20, [false_(9, 14), null(15, 19)])])]), EOI(21, 21)",
        ),
        ("\"日本😀\"", "string(0, 12), EOI(12, 12)"),
    ];
    for (input, pairs) in cases {
        assert_eq!(parse(input), Ok(pairs.to_owned()), "{input:?}");
    }
}

#[test]
fn pairs_give_rules_texts_spans_and_children() {
    let input = "{\"k\": [1, \"two\"]}";
    let mut pairs = JsonParser::parse(Rule::json, input).unwrap();
    assert_eq!(pairs.len(), 2);
    let object = pairs.next().unwrap();
    assert_eq!(pairs.len(), 1);
    assert_eq!(pairs.next().unwrap().as_rule(), Rule::EOI);
    assert!(pairs.next().is_none());
    assert_eq!(pairs.size_hint(), (0, Some(0)));

    assert_eq!((object.as_rule(), object.as_str()), (Rule::object, input));
    let member = object.clone().into_inner().next().unwrap();
    let span = member.as_span();
    assert_eq!((span.start(), span.end(), span.as_str()), (1, 16, "\"k\": [1, \"two\"]"));
    assert_eq!(span.start_pos().line_col(), (1, 2));

    let walk: Vec<_> = object.into_inner().flatten().map(|pair| (pair.as_rule(), pair.as_str())).collect();
    let expected = [
        (Rule::member, "\"k\": [1, \"two\"]"),
        (Rule::key, "\"k\""),
        (Rule::array, "[1, \"two\"]"),
        (Rule::number, "1"),
        (Rule::string, "\"two\""),
    ];
    assert_eq!(walk, expected);
    // Only rules the grammar defines are listed.
    assert!(!Rule::all_rules().contains(&Rule::EOI));
    assert_eq!(Rule::all_rules().len(), 15);
}

#[test]
fn a_flat_walk_counts_the_pairs_left_exactly() {
    let pairs = JsonParser::parse(Rule::json, "[[[1]], 2]").unwrap();
    let mut flat = pairs.flatten();
    let mut left = Vec::new();
    while flat.next().is_some() {
        left.push(flat.len());
    }
    assert_eq!(left, [5, 4, 3, 2, 1, 0]);
}

#[test]
fn errors_name_the_rules_expected_at_the_farthest_failure() {
    let cases = [
        ("", (0, (1, 1)), vec![Rule::string, Rule::number, Rule::object, Rule::array, Rule::false_, Rule::true_, Rule::null]),
        ("[1,]", (3, (1, 4)), vec![Rule::string, Rule::number, Rule::object, Rule::array, Rule::false_, Rule::true_, Rule::null]),
        ("{\"a\" 1}", (1, (1, 2)), vec![Rule::member]),
        ("[1] x", (4, (1, 5)), vec![Rule::EOI]),
        ("[\n  01]", (4, (2, 3)), vec![Rule::string]),
        ("{\"a\":1,\r\n\"b\"}", (9, (2, 1)), vec![Rule::member]),
        ("[1.]", (1, (1, 2)), vec![Rule::string]),
    ];
    for (input, (offset, line_col), expected) in cases {
        let error = JsonParser::parse(Rule::json, input).unwrap_err();
        assert_eq!(error.location, OffsetLocation::Pos(offset), "{input:?}");
        assert_eq!(error.line_col, LineColLocation::Pos(line_col), "{input:?}");
        let mut sorted = expected.clone();
        sorted.sort();
        assert_eq!(error.variant, ErrorVariant::Parsing { expected: sorted, unexpected: vec![] }, "{input:?}");
    }
}

#[test]
fn an_error_renders_its_report() {
    assert_eq!(
        parse("[1,\n  tru]"),
        Err([
            " --> 2:3",
            "  |",
            "2 |   tru]",
            "  |   ^---",
            "  |",
            "  = expected object, array, string, number, false_, true_, or null",
        ]
        .join("\n"))
    );
    assert_eq!(
        parse("{\"a\": 1} {"),
        Err([" --> 1:10", "  |", "1 | {\"a\": 1} {", "  |          ^---", "  |", "  = expected EOI"].join("\n"))
    );
}

#[test]
fn a_rule_parses_from_itself() {
    // Each rule can be asked for; a rule that matches a prefix does not need the whole input.
    let pairs: Vec<_> = JsonParser::parse(Rule::member, "\"a\" : 1 rest")
        .unwrap()
        .map(|pair| pair.to_string())
        .collect();
    assert_eq!(pairs, ["member(0, 7, [key(0, 3), number(6, 7)])"]);
    // A silent rule makes no pair of its own.
    assert_eq!(JsonParser::parse(Rule::digit, "7").unwrap().count(), 0);
}
