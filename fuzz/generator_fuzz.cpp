// Code generation on arbitrary grammars: every grammar that the front end accepts gives code
// whose printed text lexes back into the same tokens, or one of the generator's own failures (a
// rule name that cannot be a raw identifier, code past its size bound); never a crash, a hang,
// unbounded memory or a fault of its own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>

#include <rust_syntax/builders.hpp>
#include <rust_syntax/lexer.hpp>
#include <rust_syntax/printer.hpp>
#include <torv/panic.hpp>
#include <torv_generator/docs.hpp>
#include <torv_generator/generator.hpp>
#include <torv_meta/front_end.hpp>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    try {
        auto checked = torv_meta::front_end(input);
        if (checked.is_err()) return 0;
        torv_meta::CheckedGrammar grammar = std::move(checked).value();
        const torv_generator::docs::DocComment doc = torv_generator::docs::consume(grammar.pairs);
        const rust_syntax::TokenStream code = torv_generator::generator::generate(
            {rust_syntax::ident("P"), {}, false}, {}, std::move(grammar.rules), grammar.used_builtins, doc, false);
        auto lexed = rust_syntax::lex(rust_syntax::print(code));
        check(!lexed.is_err() && lexed.value() == code);
    } catch (const torv::Panic& panic) {
        // The front end's and the generator's own failures are expected; a template without its
        // value, a token that cannot be built or a violated invariant is a fault.
        const std::string_view message = panic.what();
        check(!message.empty() && !message.starts_with("internal error") && !message.starts_with("no value for") &&
              !message.ends_with("is not a valid identifier") && message != "invalid token stream");
    }
    return 0;
}
