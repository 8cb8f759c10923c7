//! The two process-wide settings: the call limit and the detailed record of token attempts.
//! They apply to every parse begun while they are set, so the tests of this process take turns.

use std::num::NonZeroUsize;
use std::sync::Mutex;

use torv::error::ErrorVariant;
use torv::{ParseAttempt, ParseResult, ParserState, ParsingToken, RulesCallStack};

static SETTINGS: Mutex<()> = Mutex::new(());

#[allow(non_camel_case_types)]
#[derive(Clone, Copy, Debug, Eq, Hash, Ord, PartialEq, PartialOrd)]
enum Rule {
    list,
    item,
}

/// `list = { item ~ ("," ~ item)* ~ EOI }` (EOI without its pair), `item = { "x" | 'a'..'c' }`.
fn list(state: Box<ParserState<'_, Rule>>) -> ParseResult<Box<ParserState<'_, Rule>>> {
    state.rule(Rule::list, |state| {
        state.sequence(|state| {
            item(state)
                .and_then(|state| state.repeat(|state| state.sequence(|state| state.match_string(",").and_then(item))))
                .and_then(|state| state.end_of_input())
        })
    })
}

fn item(state: Box<ParserState<'_, Rule>>) -> ParseResult<Box<ParserState<'_, Rule>>> {
    state.rule(Rule::item, |state| state.match_string("x").or_else(|state| state.match_range('a'..'c')))
}

#[test]
fn a_reached_call_limit_fails_the_parse() {
    let _turn = SETTINGS.lock().unwrap_or_else(|poisoned| poisoned.into_inner());
    torv::set_call_limit(NonZeroUsize::new(5));
    // The limit is reached inside the repetition, which would end there and let the parse
    // match "x" alone.
    let limited = torv::state("x,x,x,x", list);
    let short = torv::state("x", list);
    torv::set_call_limit(None);
    let error = limited.unwrap_err();
    assert_eq!(error.variant, ErrorVariant::Custom { message: "call limit reached".to_owned() });
    assert!(short.is_ok(), "a parse that stays under the limit");
    assert!(torv::state("x,x,x,x", list).is_ok());
}

#[test]
fn error_detail_records_the_tokens_tried_at_the_farthest_offset() {
    let _turn = SETTINGS.lock().unwrap_or_else(|poisoned| poisoned.into_inner());
    let without = torv::state("x,d", list).unwrap_err();
    torv::set_error_detail(true);
    let with = torv::state("x,d", list).unwrap_err();
    torv::set_error_detail(false);
    assert!(without.parse_attempts().is_none());
    // The report is the same either way.
    assert_eq!(with.to_string(), without.to_string());

    let attempts = with.parse_attempts().unwrap();
    assert_eq!(attempts.max_pos(), 2);
    assert_eq!(
        attempts.expected_tokens(),
        [ParsingToken::Literal("x".to_owned()), ParsingToken::Range { start: 'a', end: 'c' }]
    );
    assert!(attempts.unexpected_tokens().is_empty());
    let stacks = [
        RulesCallStack { innermost_attempt: ParseAttempt::Rule(Rule::item), parent_rule: Some(Rule::list) },
    ];
    assert_eq!(attempts.call_stacks(), stacks);
}
