#pragma once

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

// The grammar of the grammar language, from the file that the build names in TORV_META_GRAMMAR
// (torv_meta/grammar/torv.torv).
inline std::string meta_grammar_text() {
    std::ifstream file(TORV_META_GRAMMAR, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    if (!file || text.str().empty()) throw std::runtime_error("cannot read " TORV_META_GRAMMAR);
    return text.str();
}
