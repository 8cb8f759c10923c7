// The whole grammar front end on arbitrary text: parse, check the names, read, check the trees and
// optimize. Every input ends in optimized rules, in located errors that render, or in a Panic with
// the derive's message; never in a crash, a hang, unbounded memory or an internal error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include <torv/panic.hpp>
#include <torv_meta/optimizer.hpp>
#include <torv_meta/parser.hpp>
#include <torv_meta/parser/consume_rules.hpp>
#include <torv_meta/validator.hpp>

namespace {

using torv_meta::parser::grammar::Rule;

void check(bool condition) {
    if (!condition) std::abort();
}

void check_reports(const std::vector<torv::Error<Rule>>& errors) {
    check(!errors.empty());
    for (const auto& error : errors) check(!error.format().empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    try {
        auto pairs = torv_meta::parser::parse(Rule::grammar_rules, input);
        if (pairs.is_err()) {
            check(!pairs.error().format().empty());
            return 0;
        }
        auto names = torv_meta::validator::validate_pairs(pairs.value());
        if (names.is_err()) {
            check_reports(names.error());
            return 0;
        }
        auto rules = torv_meta::parser::consume_rules(std::move(pairs).value());
        if (rules.is_err()) {
            check_reports(rules.error());
            return 0;
        }
        const std::size_t count = rules.value().size();
        const auto optimized = torv_meta::optimizer::optimize(std::move(rules).value());
        check(optimized.size() == count);
    } catch (const torv::Panic& panic) {
        // The derive's own failures ("incorrect string literal", ...) are expected; a violated
        // invariant is a fault.
        const std::string_view message = panic.what();
        check(!message.empty() && !message.starts_with("internal error"));
    }
    return 0;
}
