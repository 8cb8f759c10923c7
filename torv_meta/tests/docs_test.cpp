// The grammars of the user documentation, run through the front end. In docs/*.md, a block
// tagged `torv` holds a grammar that the front end accepts, and a block tagged `torv,refused` one
// that it refuses, followed by a `text` block that holds the whole failure message. Blocks with
// other tags (`rust`, `text,runtime`, ...) are not run here; torv_derive's docs test runs the
// `rust,derive` items and their `text,derive` messages.
#include <torv_meta/front_end.hpp>

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <torv/panic.hpp>

#include "doc_pages.hpp"

namespace {

struct Example {
    std::size_t line;
    std::string grammar;
    std::optional<std::string> message;  // for a refused grammar, its failure message
};

struct Examples {
    std::vector<Example> examples;
    std::vector<std::pair<std::size_t, std::string>> faults;  // of the page's layout, by line
};

Examples examples_of(std::string_view page) {
    Examples found;
    const doc_pages::Blocks blocks = doc_pages::fenced_blocks(page);
    if (blocks.unclosed) found.faults.emplace_back(*blocks.unclosed, "the fence is never closed");
    const std::vector<doc_pages::Block>& all = blocks.blocks;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const doc_pages::Block& block = all[i];
        if (block.tag == "torv") {
            found.examples.push_back({block.line, block.text, std::nullopt});
        } else if (block.tag == "torv,refused") {
            if (i + 1 == all.size() || all[i + 1].tag != "text") {
                found.faults.emplace_back(block.line, "a refused grammar needs a `text` block after it");
                continue;
            }
            found.examples.push_back({block.line, block.text, all[++i].text});
        } else if (block.tag == "text") {
            found.faults.emplace_back(block.line, "a `text` block stands only after a refused grammar");
        } else if (block.tag.starts_with("torv")) {
            found.faults.emplace_back(block.line, "unknown tag `" + block.tag + "`");
        }
    }
    return found;
}

// The derive's failure message for `grammar`, or nothing when the front end accepts it.
std::optional<std::string> failure(const std::string& grammar) {
    try {
        auto checked = torv_meta::front_end(grammar);
        if (checked.is_ok()) return std::nullopt;
        return checked.error().message();
    } catch (const torv::Panic& panic) {
        return panic.what();
    }
}

TEST(Docs, EveryGrammarIsAcceptedOrRefusedAsItsPageSays) {
    const std::vector<doc_pages::Page> pages = doc_pages::read_pages();
    ASSERT_FALSE(pages.empty()) << "no pages in " TORV_DOCS_DIR;
    for (const doc_pages::Page& page : pages) {
        const Examples found = examples_of(page.text);
        for (const auto& [line, fault] : found.faults)
            ADD_FAILURE_AT(page.path.c_str(), static_cast<int>(line)) << fault;
        for (const Example& example : found.examples) {
            const std::optional<std::string> actual = failure(example.grammar);
            if (actual == example.message) continue;
            ADD_FAILURE_AT(page.path.c_str(), static_cast<int>(example.line))
                << (example.message ? "the page says it is refused with\n" + *example.message
                                    : std::string("the page says it is accepted"))
                << "\n\nbut it is " << (actual ? "refused with\n" + *actual : "accepted");
        }
    }
}

TEST(Docs, TheLayoutOfExamplesIsChecked) {
    const Examples found = examples_of(
        "```torv\na = { \"x\" }\n```\n\n"
        "```torv,refused\nb = x\n\n```\n```text\nmessage\nover two lines\n```\n"
        "```rust\nlet x = 1;\n```\n"
        "```text\nstray\n```\n"
        "```torv,refused\nc = x\n```\n"
        "```torv,accepted\nd = x\n```\n"
        "```torv\nunclosed\n");
    ASSERT_EQ(found.examples.size(), 2u);
    EXPECT_EQ(found.examples[0].line, 2u);
    EXPECT_EQ(found.examples[0].grammar, "a = { \"x\" }");
    EXPECT_EQ(found.examples[0].message, std::nullopt);
    EXPECT_EQ(found.examples[1].line, 6u);
    EXPECT_EQ(found.examples[1].grammar, "b = x\n");
    EXPECT_EQ(found.examples[1].message, "message\nover two lines");
    const std::vector<std::pair<std::size_t, std::string>> faults{
        {25, "the fence is never closed"},
        {17, "a `text` block stands only after a refused grammar"},
        {20, "a refused grammar needs a `text` block after it"},
        {23, "unknown tag `torv,accepted`"},
    };
    EXPECT_EQ(found.faults, faults);
}

}  // namespace
