//! The match stack in derived parsers: PUSH and the stack rules, PEEK[..] slices, and the
//! changes that are undone where a part of the grammar fails.

use torv::Parser;
use torv_e2e_cases::{end_of, shown};

mod stack {
    // `three` pushes three letters, bottom to top, and matches a bar after them.
    #[derive(torv_derive::Parser)]
    #[grammar_inline = r#"
three      = _{ PUSH(ASCII_ALPHA) ~ PUSH(ASCII_ALPHA) ~ PUSH(ASCII_ALPHA) ~ "|" }
peek       = { three ~ PEEK ~ PEEK ~ EOI }
pop        = { three ~ POP ~ POP ~ POP ~ EOI }
pop_past   = { three ~ POP ~ POP ~ POP ~ POP }
drop       = { three ~ DROP ~ POP ~ DROP ~ !DROP ~ EOI }
peek_all   = { three ~ PEEK_ALL ~ PEEK_ALL ~ EOI }
pop_all    = { three ~ POP_ALL ~ !PEEK ~ EOI }
empty      = { PEEK_ALL ~ POP_ALL ~ !PEEK ~ !POP ~ !DROP ~ EOI }
all        = { three ~ PEEK[..] ~ EOI }
from_1     = { three ~ PEEK[1..] ~ EOI }
to_top     = { three ~ PEEK[..-1] ~ EOI }
middle     = { three ~ PEEK[1..2] ~ EOI }
negative   = { three ~ PEEK[-2..-1] ~ EOI }
top        = { three ~ PEEK[-1..] ~ EOI }
to_3       = { three ~ PEEK[..3] ~ EOI }
nothing    = { three ~ PEEK[1..1] ~ EOI }
backwards  = { three ~ PEEK[2..1] }
past_top   = { three ~ PEEK[..4] }
below      = { three ~ PEEK[-4..] }
start_out  = { three ~ PEEK[4..] }
"#]
    pub struct P;
}

#[test]
fn stack_rules_and_slices_match_what_the_stack_holds() {
    use stack::{Rule, P};
    // The stack holds a, b, c from the bottom up. Each rule that ends with EOI must match the
    // whole input; the others fail on it, where a lenient slice would match.
    let cases = [
        (Rule::peek, "abc|cc", true),
        (Rule::pop, "abc|cba", true),
        (Rule::pop_past, "abc|cbaa", false),
        (Rule::drop, "abc|b", true),
        (Rule::peek_all, "abc|cbacba", true),
        (Rule::pop_all, "abc|cba", true),
        (Rule::empty, "", true),
        (Rule::all, "abc|abc", true),
        (Rule::from_1, "abc|bc", true),
        (Rule::to_top, "abc|ab", true),
        (Rule::middle, "abc|b", true),
        (Rule::negative, "abc|b", true),
        (Rule::top, "abc|c", true),
        (Rule::to_3, "abc|abc", true),
        (Rule::nothing, "abc|", true),
        (Rule::backwards, "abc|", false),
        (Rule::backwards, "abc|cb", false),
        (Rule::past_top, "abc|abc", false),
        (Rule::below, "abc|abc", false),
        (Rule::start_out, "abc|", false),
    ];
    for (rule, input, matches) in cases {
        let result = P::parse(rule, input);
        assert_eq!(result.is_ok(), matches, "{rule:?} on {input:?}: {:?}", shown(result));
    }
    // A PEEK matches the entry's text, not the rule that pushed it.
    assert!(P::parse(Rule::peek, "abc|ca").is_err());
    assert!(P::parse(Rule::all, "abc|cba").is_err());
}

mod undone {
    // In each rule, the first alternative (or the optional or repeated part) changes the stack
    // and then fails; what follows matches only when that change was undone.
    #[derive(torv_derive::Parser)]
    #[grammar_inline = r#"
push_alt      = { (PUSH("a") ~ "!" | "a" ~ "?") ~ PEEK_ALL ~ EOI }
pop_alt       = { PUSH("a") ~ (POP ~ "x" | "ay") ~ POP ~ EOI }
drop_alt      = { PUSH("a") ~ (DROP ~ "x" | "y") ~ POP ~ EOI }
pop_all_alt   = { PUSH("a") ~ PUSH("b") ~ (POP_ALL ~ "x" | "y") ~ POP ~ POP ~ EOI }
pop_optional  = { PUSH("a") ~ (POP ~ "x")? ~ POP ~ EOI }
push_repeated = { (PUSH("a") ~ "b")* ~ POP_ALL ~ EOI }
through_rule  = { (pushes | "a" ~ "?") ~ PEEK_ALL ~ EOI }
pushes        = _{ PUSH("a") ~ "!" }
lookahead     = { PUSH("a") ~ &POP ~ !(DROP ~ "x") ~ POP ~ EOI }
"#]
    pub struct P;
}

#[test]
fn changes_of_the_stack_are_undone_where_a_part_fails() {
    use undone::{Rule, P};
    let cases = [
        (Rule::push_alt, "a?"),
        (Rule::push_alt, "a!a"),
        (Rule::pop_alt, "aaya"),
        (Rule::drop_alt, "aya"),
        (Rule::pop_all_alt, "abyba"),
        (Rule::pop_optional, "aa"),
        // The third push is undone when its "b" fails: POP_ALL then matches two entries.
        (Rule::push_repeated, "ababaa"),
        (Rule::through_rule, "a?"),
        (Rule::lookahead, "aa"),
    ];
    for (rule, input) in cases {
        assert_eq!(end_of::<P, _>(rule, input), Some(input.len()), "{rule:?} on {input:?}");
    }
}

mod atomic_push {
    // Under a push in an atomic rule, the repetition becomes a scan for the bar.
    #[derive(torv_derive::Parser)]
    #[grammar_inline = r#"
fenced = @{ PUSH((!"|" ~ ANY)*) ~ "|" ~ (!PEEK ~ ANY)* ~ POP }
"#]
    pub struct P;
}

#[test]
fn a_push_of_a_scan_in_an_atomic_rule_pushes_what_it_skipped() {
    use atomic_push::{Rule, P};
    assert_eq!(shown(P::parse(Rule::fenced, "ab|xyzab")), Ok("[fenced(0, 8)]".to_owned()));
    assert_eq!(shown(P::parse(Rule::fenced, "|x")), Ok("[fenced(0, 1)]".to_owned()));
    assert!(P::parse(Rule::fenced, "ab|xa").is_err());
}
