// The functions of the built-in rules, from which a generated parser takes those that its
// grammar uses.
#include <array>
#include <utility>

#include <rust_syntax/builders.hpp>
#include <rust_syntax/quote.hpp>
#include <torv/panic.hpp>
#include <torv/unicode.hpp>

#include <torv_generator/generator.hpp>

namespace torv_generator::generator {

namespace {

struct FixedRule {
    std::string_view name;
    // Stands alone between the function's braces, so it must be one expression over `state` that
    // yields the `ParseResult`. Alternatives are tried in order: NEWLINE tests "\r\n" before "\r",
    // since the other way round "\r" would match first and leave the "\n" unread.
    std::string_view body;  // Rust source text
};

// clang-format off
constexpr std::array<FixedRule, 19> fixed_rules = {{
    {"ANY", "state.skip(1)"},
    {"EOI", "state.rule(Rule::EOI, |state| state.end_of_input())"},
    {"SOI", "state.start_of_input()"},
    {"PEEK", "state.stack_peek()"},
    {"PEEK_ALL", "state.stack_match_peek()"},
    {"POP", "state.stack_pop()"},
    {"POP_ALL", "state.stack_match_pop()"},
    {"DROP", "state.stack_drop()"},
    {"ASCII_DIGIT", "state.match_range('0'..'9')"},
    {"ASCII_NONZERO_DIGIT", "state.match_range('1'..'9')"},
    {"ASCII_BIN_DIGIT", "state.match_range('0'..'1')"},
    {"ASCII_OCT_DIGIT", "state.match_range('0'..'7')"},
    {"ASCII_HEX_DIGIT", "state.match_range('0'..'9').or_else(|state|\nstate.match_range('a'..'f')).or_else(|state| state.match_range('A'..'F'))"},
    {"ASCII_ALPHA_LOWER", "state.match_range('a'..'z')"},
    {"ASCII_ALPHA_UPPER", "state.match_range('A'..'Z')"},
    {"ASCII_ALPHA", "state.match_range('a'..'z').or_else(|state| state.match_range('A'..'Z'))"},
    {"ASCII_ALPHANUMERIC", "state.match_range('a'..'z').or_else(|state|\nstate.match_range('A'..'Z')).or_else(|state| state.match_range('0'..'9'))"},
    {"ASCII", "state.match_range('\\x00'..'\\x7f')"},
    {"NEWLINE", "state.match_string(\"\\n\").or_else(|state|\nstate.match_string(\"\\r\\n\")).or_else(|state| state.match_string(\"\\r\"))"},
}};
// clang-format on

std::vector<BuiltinRule> builtin_rules() {
    std::vector<BuiltinRule> rules;
    for (const FixedRule& rule : fixed_rules) {
        // The name is written as a plain identifier although rule code calls it raw, as in
        // `self::r#ANY(state)`; Rust takes both spellings for the same name.
        rules.push_back(
            {rule.name, rust_syntax::quote<"#[inline] #[allow(dead_code, non_snake_case, unused_variables)] pub fn #name("
                                           "state: ::std::boxed::Box<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<"
                                           "::std::boxed::Box<::torv::ParserState<'_, Rule>>> { #body }">(
                            {{"name", rust_syntax::ident(rule.name)}, {"body", rust_syntax::source_tokens(rule.body)}})});
    }
    const TokenStream boxed = box_type();
    // The list keeps these views for the rest of the process, so the characters behind them must
    // live as long.
    for (const std::string_view name : torv::unicode::unicode_property_names()) {
        // The name is used twice, for the function and for the runtime predicate it passes on, so
        // both must be spelled alike. Without `pub` the function can be called only inside its own
        // module, which is enough for the `self::` calls in rule code.
        rules.push_back(
            {name, rust_syntax::quote<"#[inline] #[allow(dead_code, non_snake_case, unused_variables)] fn #name(state: "
                                      "#boxed<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<#boxed<"
                                      "::torv::ParserState<'_, Rule>>> { state.match_char_by(::torv::unicode::#name) }">(
                       {{"name", rust_syntax::ident(name)}, {"boxed", boxed}})});
    }
    return rules;
}

}  // namespace

const std::vector<BuiltinRule>& generate_builtin_rules() {
    // If building the list throws, the variable stays uninitialized and the next call builds it
    // again. The list is const, so a caller that needs a function's tokens has to copy them.
    static const std::vector<BuiltinRule> rules = builtin_rules();
    return rules;
}

}  // namespace torv_generator::generator
