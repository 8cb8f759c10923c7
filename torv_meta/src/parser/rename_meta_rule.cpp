/*
 * Maps a grammar rule to the text that stands for it: operators, brackets and modifiers give their
 * symbol in backquotes, a few rules give bare text, and the rest fall back to the name from
 * `rule_name`. The result depends on the argument alone.
 */
#include <torv_meta/parser.hpp>

namespace torv_meta::parser {

std::string rename_meta_rule(const grammar::Rule& rule) {
    using grammar::Rule;
    switch (rule) {
        case Rule::grammar_rule: return "rule";
        case Rule::assignment_operator: return "`=`";
        case Rule::opening_brace: return "`{`";
        case Rule::closing_brace: return "`}`";
        case Rule::opening_paren: return "`(`";
        case Rule::closing_paren: return "`)`";
        case Rule::opening_brack: return "`[`";
        case Rule::closing_brack: return "`]`";
        case Rule::silent_modifier: return "`_`";
        case Rule::atomic_modifier: return "`@`";
        case Rule::compound_atomic_modifier: return "`$`";
        case Rule::non_atomic_modifier: return "`!`";
        case Rule::positive_predicate_operator: return "`&`";
        // Same text as for `non_atomic_modifier`, so the result can't be mapped back to a single
        // rule.
        case Rule::negative_predicate_operator: return "`!`";
        case Rule::sequence_operator: return "`~`";
        case Rule::choice_operator: return "`|`";
        case Rule::optional_operator: return "`?`";
        case Rule::repeat_operator: return "`*`";
        case Rule::repeat_once_operator: return "`+`";
        case Rule::comma: return "`,`";
        case Rule::_push: return "PUSH";
        case Rule::_push_literal: return "PUSH_LITERAL";
        case Rule::insensitive_string: return "`^`";
        case Rule::quote: return "`\"`";
        case Rule::single_quote: return "`'`";
        case Rule::range_operator: return "`..`";
        case Rule::grammar_doc: return "//!";
        case Rule::line_doc: return "///";
        // A rule added to the enum without a case of its own lands here and shows its plain name;
        // the default also keeps compilers from warning about the missing case.
        default: return std::string(grammar::rule_name(rule));
    }
}

}  // namespace torv_meta::parser
