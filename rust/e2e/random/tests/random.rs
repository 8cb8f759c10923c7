//! Every generated grammar has compiled into a parser (else this test would not build), and
//! parses its input from each of its rules without a panic.

use std::panic;

use torv_e2e_random::GRAMMARS;

#[test]
fn every_grammar_parses_its_input_from_every_rule_without_a_panic() {
    let mut panicked = Vec::new();
    let mut matched = 0;
    for grammar in GRAMMARS {
        match panic::catch_unwind(grammar.parse_from_every_rule) {
            Ok(outcomes) => matched += usize::from(outcomes[0].is_ok()),
            Err(_) => panicked.push(format!("{}:\n{}input: {:?}", grammar.name, grammar.grammar, grammar.input)),
        }
    }
    assert!(panicked.is_empty(), "{} grammars panicked:\n{}", panicked.len(), panicked.join("\n\n"));
    eprintln!("{matched} of {} inputs matched their first rule", GRAMMARS.len());
}
