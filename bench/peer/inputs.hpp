#pragma once

// The inputs of the side-by-side benchmark: a large generated grammar text, a large generated
// JSON document, and JSON files read from disk.

#include <cstddef>
#include <string>

namespace peer {

// A grammar text of at least `min_bytes` that uses every construct of the grammar language:
// documentation lines, comments, every modifier, operator and primary, strings with every
// escape, non-ASCII text and CR LF line breaks. The same for every call.
std::string generate_grammar_text(std::size_t min_bytes);

// A JSON document of at least `min_bytes`: an array of nested records with every kind of value,
// escapes, non-ASCII text and a mix of compact and indented layout. The same for every call.
std::string generate_json_document(std::size_t min_bytes);

// The whole content of the file at `path`; throws std::runtime_error when it cannot be read.
std::string read_file(const std::string& path);

}  // namespace peer
