//! What the derive takes from the item: grammars from files and inline sources mixed, any kind
//! of item with its generics, its other attributes, and rules named like keywords or like the
//! names that the generated code uses itself.

use torv::Parser;
use torv_e2e_cases::shown;

mod mixed {
    // grammars/numbers.torv is found below the crate's folder, lists.torv below its src/; the
    // inline source between them adds no file.
    #[derive(torv_derive::Parser)]
    #[grammar = "grammars/numbers.torv"]
    #[grammar_inline = "list = { number ~ (\",\" ~ number)* }\n"]
    #[grammar = "lists.torv"]
    pub struct Lists;

    #[test]
    fn the_grammar_file_constant_holds_each_file_in_attribute_order() {
        let files = [include_str!("../grammars/numbers.torv"), include_str!("../src/lists.torv")];
        assert_eq!(_TORV_GRAMMAR_Lists, files);
    }
}

#[test]
fn the_sources_are_joined_in_attribute_order() {
    use mixed::{Lists, Rule};
    assert_eq!(Rule::all_rules(), [Rule::number, Rule::list, Rule::lists]);
    assert_eq!(
        shown(Lists::parse(Rule::lists, "1,2;3")),
        Ok("[lists(0, 5, [list(0, 3, [number(0, 1), number(2, 3)]), list(4, 5, [number(4, 5)]), EOI(5, 5)])]"
            .to_owned())
    );
}

mod found_first {
    // both.torv is below the crate's folder and below src/: the first one is read.
    #[derive(torv_derive::Parser)]
    #[grammar = "both.torv"]
    pub struct P;
}

mod joined {
    // A file that does not end with a line feed runs on into the next source.
    #[derive(torv_derive::Parser)]
    #[grammar = "grammars/no_newline.torv"]
    #[grammar_inline = "head = { tail }"]
    pub struct P;
}

#[test]
fn a_file_below_the_crate_comes_before_one_below_src() {
    use found_first::{Rule, P};
    assert_eq!(shown(P::parse(Rule::which, "top")), Ok("[which(0, 3)]".to_owned()));
    assert!(P::parse(Rule::which, "src").is_err());
    assert_eq!(shown(joined::P::parse(joined::Rule::head, "t")), Ok("[head(0, 1, [tail(0, 1)])]".to_owned()));
}

mod generic {
    use std::marker::PhantomData;

    /// Generics with bounds, defaults and a where clause.
    #[derive(torv_derive::Parser)]
    #[grammar_inline = "a = { \"a\" }"]
    pub struct Generic<'a, T: Clone + 'a, const N: usize = 2, U = u8>
    where
        T: Default,
        U: Copy,
    {
        _items: &'a [T; N],
        _other: PhantomData<U>,
    }
}

mod on_enum {
    /// Derived on an enum, beside other derives and attributes.
    #[derive(Debug, torv_derive::Parser, Clone, Copy, PartialEq)]
    #[allow(dead_code)]
    #[grammar_inline = "b = { \"b\" }"]
    #[cfg_attr(test, derive(Default))]
    pub enum Choice {
        #[default]
        One,
        Two,
    }
}

mod on_union {
    /// Derived on a union.
    #[derive(torv_derive::Parser)]
    #[grammar_inline = "c = { \"c\" }"]
    pub union Bits {
        _word: u32,
        _float: f32,
    }
}

mod raw_name {
    // The item's name is a raw identifier; the grammar's text comes through Rust string
    // escapes: a line continuation, a Unicode escape and a quote.
    #[derive(torv_derive::Parser)]
    #[grammar_inline = "d = { \"\u{64}\" ~ \
                        \"\\\"\" }"]
    #[allow(non_camel_case_types)]
    pub struct r#type;

    #[test]
    fn the_grammar_file_constant_is_named_after_the_item_without_its_raw_prefix() {
        assert!(_TORV_GRAMMAR_type.is_empty());
    }
}

#[test]
fn any_kind_of_item_gets_its_parser_with_its_generics() {
    use generic::{Generic, Rule};
    assert!(<Generic<'static, String> as Parser<Rule>>::parse(Rule::a, "a").is_ok());
    assert!(<Generic<'static, String, 3, i64> as Parser<Rule>>::parse(Rule::a, "b").is_err());
    assert_eq!(on_enum::Choice::default(), on_enum::Choice::One);
    assert!(on_enum::Choice::parse(on_enum::Rule::b, "b").is_ok());
    assert!(on_union::Bits::parse(on_union::Rule::c, "c").is_ok());
    assert_eq!(shown(raw_name::r#type::parse(raw_name::Rule::d, "d\"")), Ok("[d(0, 2)]".to_owned()));
}

mod names {
    // Rules named like Rust keywords, and like the names that the generated code uses: the
    // items of the prelude, its parameters, its functions and modules.
    #[derive(torv_derive::Parser)]
    #[grammar_inline = r#"
WHITESPACE  = _{ " " }
all         = { type ~ match ~ fn ~ loop ~ async ~ await ~ dyn ~ try ~ gen ~ union ~ macro_rules ~ Rule ~ Ok ~ Err ~ Some ~ None ~ Box ~ Result ~ state ~ skip ~ rules ~ visible ~ hidden ~ parse ~ input ~ rule }
type        = { "type" }
match       = { "match" }
fn          = { "fn" }
loop        = { "loop" }
async       = { "async" }
await       = { "await" }
dyn         = { "dyn" }
try         = { "try" }
gen         = { "gen" }
union       = { "union" }
macro_rules = { "macro_rules" }
Rule        = { "Rule" }
Ok          = { "Ok" }
Err         = { "Err" }
Some        = { "Some" }
None        = { "None" }
Box         = { "Box" }
Result      = { "Result" }
state       = { "state" }
skip        = { "skip" }
rules       = { "rules" }
visible     = { "visible" }
hidden      = { "hidden" }
parse       = { "parse" }
input       = { "input" }
rule        = { "rule" }
"#]
    pub struct P;

    /// The names, in grammar order.
    pub const NAMES: &str = "type match fn loop async await dyn try gen union macro_rules Rule Ok Err Some None Box Result state skip rules visible hidden parse input rule";
}

#[test]
fn rules_may_be_named_like_keywords_and_like_the_generated_code_s_own_names() {
    use names::{Rule, NAMES, P};
    let mut inner = Vec::new();
    let mut start = 0;
    for name in NAMES.split(' ') {
        inner.push(format!("{name}({start}, {})", start + name.len()));
        start += name.len() + 1;
    }
    let pairs = format!("[all(0, {}, [{}])]", NAMES.len(), inner.join(", "));
    assert_eq!(shown(P::parse(Rule::all, NAMES)), Ok(pairs));
    assert_eq!(shown(P::parse(Rule::r#type, "type")), Ok("[type(0, 4)]".to_owned()));
    assert_eq!(Rule::all_rules()[2..5], [Rule::r#type, Rule::r#match, Rule::r#fn]);
}
