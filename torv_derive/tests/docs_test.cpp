// The derive's messages in the user documentation, from the derive itself. In docs/*.md, a block
// tagged `text,derive` holds the whole message that the derive fails with for the item in the
// `rust,derive` block right before it. The items run with CARGO_MANIFEST_DIR naming a folder
// that holds `bad.torv`, which is not UTF-8, and an empty `src/`.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <torv_derive/torv_derive.h>

#include "doc_pages.hpp"
#include "manifest_dir.hpp"

namespace {

struct Example {
    std::size_t line;
    std::string item;
    std::string message;
};

struct Examples {
    std::vector<Example> examples;
    std::vector<std::pair<std::size_t, std::string>> faults;  // of the page's layout, by line
};

Examples examples_of(std::string_view page) {
    Examples found;
    const std::vector<doc_pages::Block> blocks = doc_pages::fenced_blocks(page).blocks;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].tag == "rust,derive") {
            if (i + 1 == blocks.size() || blocks[i + 1].tag != "text,derive") {
                found.faults.emplace_back(blocks[i].line, "an item needs a `text,derive` block after it");
                continue;
            }
            found.examples.push_back({blocks[i].line, blocks[i].text, blocks[i + 1].text});
            ++i;
        } else if (blocks[i].tag == "text,derive") {
            found.faults.emplace_back(blocks[i].line, "a `text,derive` block stands only after a `rust,derive` item");
        }
    }
    return found;
}

// The derive's outcome for `item`: its message, or nothing when it succeeds.
std::optional<std::string> failure(const std::string& item) {
    torv_derive_output output = torv_derive(item.data(), item.size(), 1);
    std::optional<std::string> message;
    if (output.failed) message.emplace(output.text, output.length);
    torv_derive_free(&output);
    return message;
}

using Docs = ManifestDir;

TEST_F(Docs, EveryMessageOfTheDeriveIsTheOneItGivesForItsItem) {
    write("bad.torv", "a = { \"caf\xe9\" }\n");
    std::size_t count = 0;
    for (const doc_pages::Page& page : doc_pages::read_pages()) {
        const Examples found = examples_of(page.text);
        for (const auto& [line, fault] : found.faults)
            ADD_FAILURE_AT(page.path.c_str(), static_cast<int>(line)) << fault;
        for (const Example& example : found.examples) {
            ++count;
            const std::optional<std::string> actual = failure(example.item);
            if (actual == example.message) continue;
            ADD_FAILURE_AT(page.path.c_str(), static_cast<int>(example.line))
                << "the page says the derive fails with\n"
                << example.message << "\n\nbut it " << (actual ? "fails with\n" + *actual : "succeeds");
        }
    }
    EXPECT_GT(count, 0u) << "no `rust,derive` items in " TORV_DOCS_DIR;
}

TEST(DocsLayout, AnItemAndItsMessageStandTogether) {
    const Examples found = examples_of(
        "```rust,derive\nstruct A;\n```\n```text,derive\nmessage\n```\n"
        "```rust,derive\nstruct B;\n```\n```rust\nstruct C;\n```\n"
        "```text,derive\nstray\n```\n");
    ASSERT_EQ(found.examples.size(), 1u);
    EXPECT_EQ(found.examples[0].line, 2u);
    EXPECT_EQ(found.examples[0].item, "struct A;");
    EXPECT_EQ(found.examples[0].message, "message");
    const std::vector<std::pair<std::size_t, std::string>> faults{
        {8, "an item needs a `text,derive` block after it"},
        {14, "a `text,derive` block stands only after a `rust,derive` item"},
    };
    EXPECT_EQ(found.faults, faults);
}

}  // namespace
