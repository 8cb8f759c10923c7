/*
 * Turns parsed pairs into AST rules, or returns the errors of the first stage that fails, reading
 * or validation.
 */
#include <torv_meta/parser/consume_rules.hpp>
#include <torv_meta/validator.hpp>

namespace torv_meta::parser {

torv::Result<std::vector<ast::Rule>, Errors> consume_rules(torv::Pairs<grammar::Rule> pairs) {
    return consume_rules_with_spans(std::move(pairs))
        .and_then([](std::vector<ParserRule> rules) -> torv::Result<std::vector<ast::Rule>, Errors> {
            // Validation has to precede the loop below, which moves the rules away; a single error
            // means no rules are returned.
            Errors errors = validator::validate_ast(rules);
            if (!errors.empty()) return torv::Err(std::move(errors));
            std::vector<ast::Rule> converted;
            converted.reserve(rules.size());
            for (ParserRule& rule : rules) converted.push_back(convert_rule(std::move(rule)));
            return torv::Ok(std::move(converted));
        });
}

}  // namespace torv_meta::parser
