// The whole grammar front end (torv_meta::front_end) on arbitrary text: parse, check the names,
// read, check the trees and optimize. Every input ends in optimized rules, in located errors
// that render, or in a Panic with the derive's message; never in a crash, a hang, unbounded
// memory or an internal error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include <torv/panic.hpp>
#include <torv_meta/front_end.hpp>

namespace {

using torv_meta::parser::grammar::Rule;

void check(bool condition) {
    if (!condition) std::abort();
}

// The rules that the grammar defines: its rule pairs that are not documentation lines.
std::size_t defined_rules(torv::Pairs<Rule> pairs) {
    std::size_t count = 0;
    for (const auto& pair : pairs) {
        const bool is_rule = pair.as_rule() == Rule::grammar_rule;
        if (is_rule && pair.into_inner().peek()->as_rule() != Rule::line_doc) ++count;
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    try {
        auto checked = torv_meta::front_end(input);
        if (checked.is_err()) {
            const torv_meta::FrontEndError& error = checked.error();
            check(!error.errors.empty());
            using Stage = torv_meta::FrontEndError::Stage;
            check(error.stage != Stage::Parse || error.errors.size() == 1);
            for (const auto& each : error.errors) check(!each.format().empty());
            check(!error.message().empty());
            return 0;
        }
        check(checked.value().rules.size() == defined_rules(checked.value().pairs));
    } catch (const torv::Panic& panic) {
        // The derive's own failures ("incorrect string literal", ...) are expected; a violated
        // invariant is a fault.
        const std::string_view message = panic.what();
        check(!message.empty() && !message.starts_with("internal error"));
    }
    return 0;
}
