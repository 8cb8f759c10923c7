//! Rule modifiers in derived parsers: which rules make pairs, where whitespace is skipped, and
//! which rules error reports name.

use torv::Parser;
use torv_e2e_cases::shown;

mod modifiers {
    #[derive(torv_derive::Parser)]
    #[grammar_inline = r#"
WHITESPACE = _{ " " }
normal     = { "a" ~ inner }
silent     = _{ "a" ~ inner }
atomic     = @{ "a" ~ inner }
compound   = ${ "a" ~ inner }
non_atomic = !{ "a" ~ inner }
inner      = { "b" }

atomic_normal      = @{ "<" ~ normal ~ ">" }
atomic_silent      = @{ "<" ~ silent ~ ">" }
atomic_non_atomic  = @{ "<" ~ non_atomic ~ ">" }
compound_normal    = ${ "<" ~ normal ~ ">" }
compound_silent    = ${ "<" ~ silent ~ ">" }
non_atomic_atomic  = !{ "<" ~ atomic ~ ">" }

choice = _{ quiet | loud | atomic_normal }
quiet  = _{ "q" }
loud   = { "l" }
"#]
    pub struct P;
}

#[test]
fn each_modifier_decides_its_pair_its_skipping_and_the_pairs_inside_it() {
    use modifiers::{Rule, P};
    let cases = [
        (Rule::normal, "a b", Some("[normal(0, 3, [inner(2, 3)])]")),
        (Rule::silent, "a b", Some("[inner(2, 3)]")),
        (Rule::atomic, "ab", Some("[atomic(0, 2)]")),
        (Rule::atomic, "a b", None),
        (Rule::compound, "ab", Some("[compound(0, 2, [inner(1, 2)])]")),
        (Rule::compound, "a b", None),
        (Rule::non_atomic, "a b", Some("[non_atomic(0, 3, [inner(2, 3)])]")),
        // Called from an atomic rule, normal and silent rules skip nothing and their inner
        // rules make no pairs; a non-atomic rule skips and makes them again.
        (Rule::atomic_normal, "<ab>", Some("[atomic_normal(0, 4)]")),
        (Rule::atomic_normal, "<a b>", None),
        (Rule::atomic_silent, "<ab>", Some("[atomic_silent(0, 4)]")),
        (Rule::atomic_non_atomic, "<a b>", Some("[atomic_non_atomic(0, 5, [non_atomic(1, 4, [inner(3, 4)])])]")),
        (Rule::atomic_non_atomic, "< a b>", None),
        // Called from a compound-atomic rule, they skip nothing but keep their pairs.
        (Rule::compound_normal, "<ab>", Some("[compound_normal(0, 4, [normal(1, 3, [inner(2, 3)])])]")),
        (Rule::compound_normal, "<a b>", None),
        (Rule::compound_silent, "<ab>", Some("[compound_silent(0, 4, [inner(2, 3)])]")),
        // Called from a non-atomic rule, an atomic rule stays atomic.
        (Rule::non_atomic_atomic, "< ab >", Some("[non_atomic_atomic(0, 6, [atomic(2, 4)])]")),
        (Rule::non_atomic_atomic, "< a b >", None),
    ];
    for (rule, input, expected) in cases {
        assert_eq!(shown(P::parse(rule, input)).ok().as_deref(), expected, "{rule:?} on {input:?}");
    }
}

#[test]
fn error_reports_name_neither_silent_rules_nor_the_rules_inside_atomic_ones() {
    use modifiers::{Rule, P};
    let report = |column: usize, input: &str, expected: &str| {
        let marker = " ".repeat(column - 1);
        format!(" --> 1:{column}\n  |\n1 | {input}\n  | {marker}^---\n  |\n  = expected {expected}")
    };
    assert_eq!(shown(P::parse(Rule::choice, "x")), Err(report(1, "x", "atomic_normal or loud")));
    // Inside atomic_normal, the failing "b" of normal is not reported: atomic_normal is.
    assert_eq!(shown(P::parse(Rule::choice, "<ax>")), Err(report(1, "<ax>", "atomic_normal or loud")));
    // Inside the silent rule, the failing inner is.
    assert_eq!(shown(P::parse(Rule::silent, "a x")), Err(report(3, "a x", "inner")));
}
