#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// The grammar of the grammar language, as kept in torv_meta/grammar/torv.torv.
inline std::string meta_grammar_text() {
    const auto path =
        std::filesystem::path(TORV_FIXTURES_DIR).parent_path().parent_path() / "grammar/torv.torv";
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}
