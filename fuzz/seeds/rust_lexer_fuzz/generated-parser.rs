#[allow(non_upper_case_globals)] const _TORV_GRAMMAR_P: [&'static str; 0usize] = [];
#[allow(dead_code, non_camel_case_types, clippy::upper_case_acronyms)]
#[derive(Clone, Copy, Debug, Eq, Hash, Ord, PartialEq, PartialOrd)]
pub enum Rule { #[doc = "End-of-input"] EOI, r#a }
impl Rule { pub fn all_rules() -> &'static [Rule] { &[Rule::r#a] } }
#[allow(clippy::all)]
impl ::torv::Parser<Rule> for P {
    fn parse<'i>(rule: Rule, input: &'i str) -> ::std::result::Result<::torv::iterators::Pairs<'i, Rule>, ::torv::error::Error<Rule>> {
        mod rules {
            #![allow(clippy::upper_case_acronyms)]
            pub mod hidden { use super::super::Rule; #[inline] #[allow(dead_code, non_snake_case, unused_variables)] pub fn skip(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> { Ok(state) } }
            pub mod visible {
                use super::super::Rule;
                #[inline] #[allow(non_snake_case, unused_variables)]
                pub fn r#a(state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<::std::boxed::Box<::torv::ParserState<'_, Rule>>> {
                    state.rule(Rule::r#a, |state| { state.sequence(|state| { state.match_string("a").and_then(|state| { super::hidden::skip(state) }).and_then(|state| { let strings = ["x", "y"]; state.skip_until(&strings) }) }) })
                }
            }
            pub use self::visible::*;
        }
        ::torv::state(input, |state| { match rule { Rule::r#a => rules::r#a(state), Rule::EOI => rules::EOI(state) } })
    }
}
