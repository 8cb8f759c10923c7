//! The parser of three rules that the code generator's own description walks through: a silent
//! `WHITESPACE`, a normal rule with a documentation line and an atomic one.

use torv::Parser;
use torv_e2e_cases::shown;

#[derive(torv_derive::Parser)]
#[grammar_inline = "WHITESPACE = _{ \" \" }\n/// doc a\na = { \"x\" ~ b ~ EOI }\nb = @{ \"y\" }\n"]
struct P;

#[test]
fn parses_x_y_from_a() {
    assert_eq!(shown(P::parse(Rule::a, "x y")), Ok("[a(0, 3, [b(2, 3), EOI(3, 3)])]".to_owned()));
}

#[test]
fn lists_every_rule_but_eoi_in_grammar_order() {
    assert_eq!(Rule::all_rules(), [Rule::WHITESPACE, Rule::a, Rule::b]);
}

#[test]
fn fails_at_the_farthest_rule_tried() {
    let report = " --> 1:3\n  |\n1 | x z\n  |   ^---\n  |\n  = expected b";
    assert_eq!(shown(P::parse(Rule::a, "x z")), Err(report.to_owned()));
    // Starting from b, nothing is skipped before it; and a parse needs only a matching start.
    assert!(P::parse(Rule::b, " y").is_err());
    assert_eq!(shown(P::parse(Rule::b, "yy")), Ok("[b(0, 1)]".to_owned()));
}
