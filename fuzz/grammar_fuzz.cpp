// The grammar-language parser on arbitrary bytes: every input ends in pairs or in one error,
// whose report renders; pairs stay within the input and nest properly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <torv_meta/parser.hpp>

namespace {

using torv_meta::parser::grammar::Rule;
using torv_meta::parser::grammar::TorvParser;

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    auto result = TorvParser::parse(Rule::grammar_rules, input);
    if (result.is_err()) {
        const auto renamed = std::move(result).error().renamed_rules(torv_meta::parser::rename_meta_rule);
        check(!renamed.format().empty());
        return 0;
    }
    std::size_t previous_start = 0;
    for (const auto& pair : std::move(result).value().flatten()) {
        const torv::Span span = pair.as_span();
        check(span.start() <= span.end() && span.end() <= input.size());
        check(span.start() >= previous_start);
        previous_start = span.start();
        check(!pair.to_string().empty());
    }
    return 0;
}
