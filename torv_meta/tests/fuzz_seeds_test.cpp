// The seeds of the front end's fuzz target reach every operator of the grammar language and
// every kind of built-in rule, so that fuzzing starts from each of them.
#include <torv_meta/front_end.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <torv/unicode.hpp>
#include <torv_meta/parser.hpp>

namespace torv_meta {
namespace {

using parser::grammar::Rule;

// Gathers the grammar rules and identifiers found across all seeds together, then checks them
// against fixed lists; no single seed has to cover everything. A new operator or built-in is
// checked only once it is added to these lists.
TEST(FuzzSeeds, ReachEveryOperatorAndEveryKindOfBuiltinRule) {
    std::set<Rule> rules;
    std::set<std::string> names;
    // The iterator does not descend into subdirectories, and it throws if the directory does not
    // exist, which fails the test.
    for (const auto& entry : std::filesystem::directory_iterator(TORV_FUZZ_SEEDS_DIR "/front_end_fuzz")) {
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        const std::string grammar = text.str();
        auto parsed = parser::parse(Rule::grammar_rules, grammar);
        // A seed that does not parse adds nothing to the coverage. Only parsing is asked for, so a
        // seed that later checks would refuse still counts.
        if (parsed.is_err()) continue;
        for (const auto& pair : std::move(parsed).value().flatten()) {
            rules.insert(pair.as_rule());
            // The name is copied into its own string because the set outlives this seed's grammar
            // text.
            if (pair.as_rule() == Rule::identifier) names.insert(std::string(pair.as_str()));
        }
    }
    for (const Rule rule :
         {Rule::sequence_operator, Rule::choice_operator, Rule::optional_operator, Rule::repeat_operator,
          Rule::repeat_once_operator, Rule::repeat_exact, Rule::repeat_min, Rule::repeat_max,
          Rule::repeat_min_max, Rule::positive_predicate_operator, Rule::negative_predicate_operator,
          Rule::opening_paren, Rule::_push, Rule::_push_literal, Rule::peek_slice, Rule::string,
          Rule::insensitive_string, Rule::range, Rule::tag_id, Rule::silent_modifier, Rule::atomic_modifier,
          Rule::compound_atomic_modifier, Rule::non_atomic_modifier, Rule::grammar_doc, Rule::line_doc})
        EXPECT_TRUE(rules.contains(rule)) << parser::grammar::rule_name(rule);
    for (const std::string name :
         {"ANY", "SOI", "EOI", "PEEK", "PEEK_ALL", "POP", "POP_ALL", "DROP", "ASCII_DIGIT", "ASCII_NONZERO_DIGIT",
          "ASCII_BIN_DIGIT", "ASCII_OCT_DIGIT", "ASCII_HEX_DIGIT", "ASCII_ALPHA_LOWER", "ASCII_ALPHA_UPPER",
          "ASCII_ALPHA", "ASCII_ALPHANUMERIC", "ASCII", "NEWLINE", "WHITESPACE", "COMMENT"})
        EXPECT_TRUE(names.contains(name)) << name;
    // One property from the library's list is enough; requiring them all would tie the seeds to
    // the whole Unicode table.
    bool unicode = false;
    for (const std::string_view property : torv::unicode::unicode_property_names())
        unicode = unicode || names.contains(std::string(property));
    EXPECT_TRUE(unicode) << "a Unicode property";
}

}  // namespace
}  // namespace torv_meta
