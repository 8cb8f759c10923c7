#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <rust_syntax/token.hpp>
#include <torv/result.hpp>
#include <torv_generator/parse_derive.hpp>

namespace torv_generator {

// An I/O error, written as Rust's standard library writes one.
struct IoError {
    int os_error;         // the operating system's error number; 0 for an error of its own
    std::string message;  // the operating system's description, or the error's own text

    // "No such file or directory (os error 2)", or the text of an error of its own such as
    // "stream did not contain valid UTF-8".
    std::string to_string() const;
};

// The whole file as text: opened, read and closed at once. Bytes that are not valid UTF-8 are
// the error "stream did not contain valid UTF-8".
torv::Result<std::string, IoError> read_file(const std::filesystem::path& path);

// The grammar of a derive: its sources' texts joined in attribute order with nothing between
// them, and the file of each `grammar` attribute, in order.
struct GrammarText {
    std::string text;
    std::vector<std::filesystem::path> paths;
};

// Reads the sources in order. A `grammar` path P is taken below the folder named by
// CARGO_MANIFEST_DIR (read anew for each path; "." when it is unset or not valid UTF-8), or,
// when it does not exist there, below that folder's `src/`; an absolute P is taken as it
// stands. Fails (torv::Panic) with "grammar attribute should point to a file" for a path that
// ends in `..` or at a root, and with "error opening ", the file name in Rust's debug form,
// ": " and the I/O error for a file that cannot be read.
GrammarText assemble_grammar(std::vector<parse_derive::GrammarSource> sources);

// The derive: from the tokens of the annotated item to the generated parser (with the
// grammar-file constant when `include_grammar` is set). In this order: the item is read as a
// derive input, its grammar attributes are examined, every grammar source is read, and the
// grammar text goes through the front end and the generator; the first of them that fails ends
// the derive with a torv::Panic carrying its message. An item that is not a derive input fails
// with "called `Result::unwrap()` on an `Err` value: " and the reader's error in Rust's debug
// form; a faulty grammar with the front end's message, its positions counted in the joined
// grammar text.
rust_syntax::TokenStream derive_parser(rust_syntax::TokenStreamView input, bool include_grammar);

}  // namespace torv_generator
