// The grammars of derive_grammar_fuzz inputs, for people and for the crate that compiles
// accepted grammars (rust/e2e/fuzz_accepted):
//
//     grammar_inputs print INPUT...
//         the item that each input decodes into, as source text that torv-derive reads;
//     grammar_inputs accepted [--text] [--max-bytes=N] [--max-tokens=M] OUT_DIR INPUT...
//         each distinct grammar of at most N bytes (default 2000) that the derive accepts with
//         generated code of at most M token slots (default 20000), into OUT_DIR as NNNN.torv,
//         numbered after the files already there, in the order of the inputs; with --text each
//         input is a grammar itself (a derive_fuzz input).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <torv/panic.hpp>
#include <torv/utf8.hpp>

#include "derive_item.hpp"
#include "grammar_shapes.hpp"

namespace {

std::string read(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

grammar_shapes::DeriveShape decoded(const std::string& input) {
    return grammar_shapes::decode(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

// The token slots of the code that the derive generates for `grammar`; nothing when it refuses it.
std::optional<std::size_t> generated_slots(std::string_view grammar) {
    try {
        return torv_generator::derive_parser(derive_item::item_tokens({}, grammar), true).slot_count();
    } catch (const torv::Panic&) {
        return std::nullopt;
    }
}

std::string numbered(std::size_t number) {
    const std::string digits = std::to_string(number);
    return std::string(digits.size() < 4 ? 4 - digits.size() : 0, '0') + digits + ".torv";
}

int usage() {
    std::fputs("usage: grammar_inputs print INPUT...\n"
               "       grammar_inputs accepted [--text] [--max-bytes=N] [--max-tokens=M] OUT_DIR INPUT...\n",
               stderr);
    return 2;
}

int print(int count, char** inputs) {
    for (int i = 0; i < count; ++i) {
        const grammar_shapes::DeriveShape shape = decoded(read(inputs[i]));
        const std::string text = derive_item::item_text(shape.item, shape.grammar);
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
    return 0;
}

int accepted(int count, char** args) {
    bool text = false;
    std::size_t max_bytes = 2000;
    std::size_t max_tokens = 20000;
    int arg = 0;
    for (; arg < count && std::string_view(args[arg]).starts_with("--"); ++arg) {
        const std::string_view option = args[arg];
        if (option == "--text") {
            text = true;
        } else if (option.starts_with("--max-bytes=")) {
            max_bytes = std::stoul(std::string(option.substr(12)));
        } else if (option.starts_with("--max-tokens=")) {
            max_tokens = std::stoul(std::string(option.substr(13)));
        } else {
            return usage();
        }
    }
    if (arg == count) return usage();
    const std::filesystem::path out = args[arg++];
    std::filesystem::create_directories(out);
    std::set<std::string> seen;
    std::size_t number = 0;
    for (const auto& entry : std::filesystem::directory_iterator(out)) {
        if (entry.path().extension() == ".torv") seen.insert(read(entry.path())), ++number;
    }
    std::size_t kept = 0;
    std::size_t refused = 0;
    std::size_t too_large = 0;
    for (; arg < count; ++arg) {
        const std::string input = read(args[arg]);
        const std::string grammar = text ? input : decoded(input).grammar;
        if (!torv::utf8::is_valid(grammar) || grammar.size() > max_bytes || seen.contains(grammar)) continue;
        const std::optional<std::size_t> slots = generated_slots(grammar);
        if (!slots) {
            ++refused;
            continue;
        }
        if (*slots > max_tokens) {
            ++too_large;
            continue;
        }
        seen.insert(grammar);
        std::ofstream(out / numbered(++number), std::ios::binary) << grammar;
        ++kept;
    }
    std::printf("%zu accepted grammars written, %zu refused, %zu with larger code\n", kept, refused, too_large);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string_view mode = argv[1];
    if (mode == "print") return print(argc - 2, argv + 2);
    if (mode == "accepted") return accepted(argc - 2, argv + 2);
    return usage();
}
