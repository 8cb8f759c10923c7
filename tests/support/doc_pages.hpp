#pragma once

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// The pages of the user documentation (the Markdown files of the folder that the build names in
// TORV_DOCS_DIR) and their fenced code blocks.
namespace doc_pages {

struct Page {
    std::string path;
    std::string text;
};

// Every docs/*.md, in name order.
inline std::vector<Page> read_pages() {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(TORV_DOCS_DIR))
        if (entry.path().extension() == ".md") paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    std::vector<Page> pages;
    for (const auto& path : paths) {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        pages.push_back({path.string(), text.str()});
    }
    return pages;
}

// A block between a line "```TAG" and the next line "```".
struct Block {
    std::string tag;
    std::size_t line;  // of the block's first line of text (1-based)
    std::string text;  // its lines, joined by line feeds
};

struct Blocks {
    std::vector<Block> blocks;
    std::optional<std::size_t> unclosed;  // the line of a fence that is never closed
};

inline Blocks fenced_blocks(std::string_view page) {
    Blocks found;
    std::optional<Block> open;
    std::size_t number = 0;
    for (std::size_t start = 0; start <= page.size();) {
        std::size_t end = page.find('\n', start);
        if (end == std::string_view::npos) end = page.size();
        const std::string_view line = page.substr(start, end - start);
        start = end + 1;
        ++number;
        if (!open) {
            if (line.starts_with("```")) open = Block{std::string(line.substr(3)), number + 1, ""};
        } else if (line == "```") {
            found.blocks.push_back(std::move(*open));
            open.reset();
        } else {
            if (number > open->line) open->text += '\n';
            open->text += line;
        }
    }
    if (open) found.unclosed = open->line - 1;
    return found;
}

}  // namespace doc_pages
