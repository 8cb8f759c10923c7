// torv_generator::derive_parser on items and grammars built from the input by a grammar-shaped
// decoder (grammar_shapes.hpp), so that most inputs get past the grammar checks to the
// generator, and hostile shapes (deep nesting, nested repetitions, long chains, huge counts,
// every built-in rule, the stack) cost a decision each. The contract is derive_fuzz's: generated
// tokens whose printed text lexes back into the same tokens, or a torv::Panic with one of the
// derive's own messages; never an internal error, a crash, a hang or memory past the run's
// limit.
#include <cstddef>
#include <cstdint>

#include "derive_item.hpp"
#include "grammar_shapes.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const grammar_shapes::DeriveShape shape = grammar_shapes::decode(data, size);
    derive_item::check_derive(derive_item::item_tokens(shape.item, shape.grammar), shape.item.include_grammar);
    return 0;
}
