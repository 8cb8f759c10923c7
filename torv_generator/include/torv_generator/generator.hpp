#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include <rust_syntax/token.hpp>
#include <torv_generator/docs.hpp>
#include <torv_generator/parse_derive.hpp>
#include <torv_meta/optimizer.hpp>

// The Rust source of a grammar's parser: the grammar-file constant, the `Rule` enumeration and
// the implementation of `::torv::Parser<Rule>` for the derive's item, whose `parse` holds one
// function per rule in a module `rules` and dispatches on the rule through `::torv::state`.
//
// The generated code and the runtime crate `torv`
//
// Generated code names the runtime by root paths only: `::torv::Parser`, `::torv::state`,
// `::torv::ParserState`, `::torv::ParseResult`, `::torv::Atomicity` (`Atomic`,
// `CompoundAtomic`, `NonAtomic`), `::torv::MatchDir::BottomToTop`, `::torv::iterators::Pairs`,
// `::torv::error::Error` and one character predicate `::torv::unicode::NAME` per Unicode
// property name. Every parser-state operation is a method of the boxed state
// `state: Box<ParserState<'_, Rule>>`; it takes the box by value and hands it back inside its
// `ParseResult` (`Result<Box<..>, Box<..>>`), on success (`Ok`) and on failure (`Err`) alike, and
// every closure handed to one is `|state| ...`, taking the box and returning a `ParseResult`.
// Results chain with `and_then` (the closure runs after a success) and `or_else` (after a
// failure). The operations of the runtime's parser state that the code calls are `rule`,
// `atomic`, `atomicity`, `sequence`, `optional`, `repeat`, `lookahead`, `match_string`,
// `match_range` (both bounds included: `'a'..'z'` matches `z`), `skip(1)`,
// `skip_until(&[&str])`, `start_of_input` and `end_of_input`. Beyond those, each call site below
// passes what is said and relies on what is said, and nothing else:
//
// - `match_insensitive(TEXT)`, for `^"text"`: TEXT a string literal. Success when the input at
//   the position matches TEXT without regard to letter case, the position moved past it.
// - `match_char_by(::torv::unicode::NAME)`, the whole body of the Unicode built-in rule NAME:
//   the runtime's predicate `fn(char) -> bool` of that name. Success when the next character
//   satisfies it, the position moved past that character.
// - `stack_push(closure)`, for `PUSH(e)`, the closure being the code of e: runs it and hands back
//   its result; after a success, the text that e matched is pushed onto the match stack.
// - `stack_peek()`, `stack_pop()`, `stack_drop()`, `stack_match_peek()`, `stack_match_pop()`: no
//   arguments, each the whole body of one built-in rule: PEEK matches the text of the top entry
//   and leaves the stack, POP matches it and removes the entry once it matched, DROP removes the
//   top entry without matching input, PEEK_ALL matches the texts of all entries and leaves the
//   stack, POP_ALL matches them and removes them.
// - `stack_match_peek_slice(START, END, ::torv::MatchDir::BottomToTop)`, for
//   `PEEK[start..end]`: START an `i32` literal (0 when omitted), END an
//   `::std::option::Option<i32>` (`None` when omitted). Matches the texts of the entries that the
//   slice selects, one after another from the bottom one upwards, and leaves the stack as it was.
//   `BottomToTop` is the one value of `MatchDir` that is named.
// - `restore_on_err(closure)`, where the optimizer wrapped a part whose failure must roll the
//   stack back: hands back the closure's result unchanged; after a failure, the match stack is
//   as it was before the call.
// Whatever changes the stack's entries keeps the stack's snapshots working, so that a
// lookahead that restores the stack undoes it.
namespace torv_generator::generator {

using rust_syntax::TokenStream;
using torv_meta::optimizer::OptimizedExpr;
using torv_meta::optimizer::OptimizedRule;

// The most token slots (8 bytes each) that the code of a grammar's rule bodies may take, so that
// no grammar makes the derive exhaust memory or hand the compiler more than it can take: in
// non-atomic code every repetition holds the code that it repeats twice, so k repetitions
// nested in one another hold it 2^k times, and the grammar language allows hundreds of levels.
// The bound is 128 MiB of tokens, about 35 MB of printed source. Real grammars take far less
// (the rules of the grammar language about 6,300 slots), and so does a flat chain of 100,000
// sequence items (about 4.8 million) or alternatives (about 2.3 million), even when repeated.
inline constexpr std::size_t MAX_CODE_SLOTS = std::size_t{1} << 24;

// The most calls of one method with a closure argument that a rule's code may nest in one
// another: the Rust compiler instantiates the generic method again at each level and stops, at
// its default recursion limit, after 128 levels ("reached the recursion limit while
// instantiating"). Predicates, `PUSH` and the like nested deeper in one rule would be accepted
// here and refused by the compiler; split into rules, they compile, since each rule's code is a
// function of its own.
inline constexpr std::size_t MAX_NESTED_CALLS = 128;

// The whole output of a derive, in this order: the grammar-file constant (when
// `include_grammar` is set), the enumeration and the implementation of `::torv::Parser<Rule>`.
// Only membership in `used_builtins` is tested; `EOI` among them adds the `EOI` variant, its arm
// and its function. Before anything is built, the size of every rule's code is worked out: a
// grammar whose rules take more than MAX_CODE_SLOTS fails (torv::Panic) naming the rule that
// passes the bound; so does a rule whose code nests more than MAX_NESTED_CALLS calls of one
// method. Fails as `generate_include` does, and with
// "`NAME` cannot be a raw identifier" for a rule named `self`, `Self`, `super` or `crate`.
TokenStream generate(parse_derive::ParsedDerive derive, std::vector<std::filesystem::path> paths,
                     std::vector<OptimizedRule> rules, const std::vector<std::string_view>& used_builtins,
                     const docs::DocComment& doc, bool include_grammar);

// `#[allow(non_upper_case_globals)] const _TORV_GRAMMAR_NAME: [&'static str; N] = [...];` with
// one `include_str!(PATH)` per path, PATH the current directory joined with the path. Fails with
// "Unable to get current directory: " and the I/O error in Rust's debug form (also without
// paths), with "non-Unicode path" for a path that is not UTF-8, and with
// "path contains invalid unicode" when the joined path is not.
TokenStream generate_include(const rust_syntax::TokenTree& name, std::vector<std::filesystem::path> paths);

// `pub enum Rule { ... }` with its attributes and documentation, then `impl Rule` with
// `all_rules`.
TokenStream generate_enum(const std::vector<OptimizedRule>& rules, const docs::DocComment& doc, bool uses_eoi,
                          bool non_exhaustive);

// The match arms of `parse`: `Rule::r#NAME => rules::r#NAME(state)` per rule, then `EOI`'s.
TokenStream generate_patterns(const std::vector<OptimizedRule>& rules, bool uses_eoi);

// The function of one rule, its body framed by its rule type. Fails as `generate` does when the
// rule's code alone would take more than MAX_CODE_SLOTS.
TokenStream generate_rule(OptimizedRule rule);

// The implicit-skip function `skip`, which repeats WHITESPACE and COMMENT where the grammar
// defines them.
TokenStream generate_skip(const std::vector<OptimizedRule>& rules);

// `::std::boxed::Box`, `::std::result::Result`, `::std::option::Option`.
TokenStream box_type();
TokenStream result_type();
TokenStream option_type();

// The code that matches `expr`: with implicit skipping between the items of sequences and
// repetitions (`generate_expr`), or without (`generate_expr_atomic`). It is one expression over
// the variable `state`, or, for a skip-until, a `let` statement and an expression; under a push
// and a restore-on-error such code stands in braces, every other code right after `|state|`.
// Right-nested sequences and choices become one chain each, without a level of recursion per
// item; every other level of the tree is one. The size of the code is not bounded here:
// `generate` and `generate_rule` work it out first.
TokenStream generate_expr(OptimizedExpr expr);
TokenStream generate_expr_atomic(OptimizedExpr expr);

// An optional `i32` written as Rust code: `::std::option::Option::Some(2i32)` or
// `::std::option::Option::None`.
struct QuoteOption {
    std::optional<std::int32_t> value;

    void to_tokens(TokenStream& tokens) const;
};

// The function of one built-in rule: its name and the function item.
struct BuiltinRule {
    std::string_view name;
    TokenStream function;
};

// Every built-in rule: the 19 fixed ones (ANY, EOI, SOI, the stack rules, the ASCII classes,
// NEWLINE), then one per Unicode property name in the order of torv::unicode::unicode_property_names;
// 278 in all. The list is the same for every call, so it is built once per process, on the
// first call (thread-safe).
const std::vector<BuiltinRule>& generate_builtin_rules();

}  // namespace torv_generator::generator
