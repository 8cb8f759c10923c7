#include <gtest/gtest.h>

#include <map>
#include <string>

#include <torv_generator/docs.hpp>
#include <torv_meta/parser.hpp>

namespace torv_generator::docs {
namespace {

using torv_meta::parser::grammar::Rule;

struct Docs {
    std::string grammar_doc;
    std::map<std::string, std::string> line_docs;
    friend bool operator==(const Docs&, const Docs&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Docs& docs) {
        out << "grammar_doc \"" << docs.grammar_doc << "\"";
        for (const auto& [name, text] : docs.line_docs) out << ", " << name << " \"" << text << "\"";
        return out;
    }
};

Docs docs_of(const std::string& grammar) {
    const DocComment docs = consume(torv_meta::parser::parse(Rule::grammar_rules, grammar).value());
    return {docs.grammar_doc, {docs.line_docs.begin(), docs.line_docs.end()}};
}

TEST(Docs, GrammarAndRuleDocumentation) {
    struct Case {
        const char* grammar;
        Docs docs;
    };
    const Case cases[] = {
        {"//! A\n//! B\na = { \"a\" }", {"A\nB", {}}},
        {"//!\na = { \"a\" }", {"", {}}},
        {"//!\n//!\na = { \"a\" }", {"\n", {}}},
        {"/// x\n/// y\na = { \"a\" }\nb = { \"b\" }", {"", {{"a", "x\ny"}}}},
        {"///\na = { \"a\" }", {"", {{"a", ""}}}},
        // One space or tab after the marker is dropped, a second one stays.
        {"//!  two\n///\tone\n///  two\na = { \"a\" }", {" two", {{"a", "one\n two"}}}},
        // Blank lines and comments between the lines and their rule.
        {"/// doc\n\n// comment\n/* block */\na = { \"a\" }", {"", {{"a", "doc"}}}},
        // Lines after the last rule, and `///` lines before the first one.
        {"/// first\na = { \"a\" }\n/// dropped\n", {"", {{"a", "first"}}}},
        {"//! g\r\n/// r\r\na = { \"a\" }\nb = { \"b\" }\n/// c\nc = { \"c\" }", {"g", {{"a", "r"}, {"c", "c"}}}},
    };
    for (const Case& c : cases) EXPECT_EQ(docs_of(c.grammar), c.docs) << c.grammar;
}

}  // namespace
}  // namespace torv_generator::docs
