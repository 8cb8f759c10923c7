// torv_generator::derive_parser on an item whose inline grammar is the input, any UTF-8 text:
// every outcome is generated tokens whose printed text lexes back into the same tokens, or a
// torv::Panic with one of the derive's own messages; never an internal error, a crash, a hang
// or memory past the run's limit.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <torv/utf8.hpp>

#include "derive_item.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view grammar(reinterpret_cast<const char*>(data), size);
    // No string literal holds other bytes; keeping them out of the corpus keeps it to grammars.
    if (!torv::utf8::is_valid(grammar)) return -1;
    derive_item::check_derive(derive_item::item_tokens({}, grammar), true);
    return 0;
}
