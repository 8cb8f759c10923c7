/*
 * Takes grammar text through parsing, name checks, rule building and optimization, and stops at
 * the first stage that fails, returning that stage with its errors. A later stage therefore runs
 * only on what the earlier ones accepted.
 */
#include <torv_meta/front_end.hpp>

#include <utility>

#include <torv_meta/lib.hpp>
#include <torv_meta/parser.hpp>
#include <torv_meta/parser/consume_rules.hpp>
#include <torv_meta/validator.hpp>

namespace torv_meta {

std::string FrontEndError::message() const {
    // front_end puts exactly one error into a parse failure, so front() has something to read.
    if (stage == Stage::Parse)
        return "error parsing \n" + errors.front().renamed_rules(parser::rename_meta_rule).format();
    return grammar_error_report(errors);
}

torv::Result<CheckedGrammar, FrontEndError> front_end(std::string_view grammar_text) {
    using Stage = FrontEndError::Stage;
    const auto stopped = [](Stage stage, parser::Errors errors) {
        return torv::Err(FrontEndError{stage, std::move(errors)});
    };
    auto parsed = parser::parse(parser::grammar::Rule::grammar_rules, grammar_text);
    if (parsed.is_err()) return stopped(Stage::Parse, parser::Errors{std::move(parsed).error()});
    torv::Pairs<parser::grammar::Rule> pairs = std::move(parsed).value();
    // The check takes its pairs by value; the copy keeps `pairs` usable until the result takes it
    // over.
    auto used_builtins = validator::validate_pairs(pairs);
    if (used_builtins.is_err()) return stopped(Stage::Names, std::move(used_builtins).error());
    auto rules = parser::consume_rules(pairs);
    if (rules.is_err()) return stopped(Stage::Rules, std::move(rules).error());
    return torv::Ok(CheckedGrammar{std::move(pairs), std::move(used_builtins).value(),
                                   optimizer::optimize(std::move(rules).value())});
}

}  // namespace torv_meta
