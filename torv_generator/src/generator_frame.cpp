// The frame of a generated parser: the grammar-file constant, the `Rule` enumeration, and the
// implementation of `::torv::Parser<Rule>` with the rule functions and their dispatch.
#include <algorithm>
#include <cerrno>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <unistd.h>

#include <rust_syntax/builders.hpp>
#include <rust_syntax/derive_input.hpp>
#include <rust_syntax/quote.hpp>
#include <torv/panic.hpp>
#include <torv/utf8.hpp>

#include "expr_code.hpp"
#include "io_error.hpp"

namespace torv_generator::generator {

namespace {

using rust_syntax::quote;
using rust_syntax::quote_into;
using rust_syntax::TokenStreamView;
using rust_syntax::TokenTree;
using rust_syntax::TokenTreeView;
using torv_meta::ast::RuleType;

// The rules that the implicit skip repeats; their bodies never skip.
bool is_skipped(const OptimizedRule& rule) { return rule.name == "WHITESPACE" || rule.name == "COMMENT"; }

// Has to agree with the choice that write_body makes between the two forms of write_expr:
// checked_code_slots counts with this answer, so a rule type that changes in one place and not the
// other would be measured for code that is never written.
bool uses_atomic_code(const OptimizedRule& rule) {
    return rule.rule_type == RuleType::Atomic || rule.rule_type == RuleType::CompoundAtomic || is_skipped(rule);
}

// The slots of the code of the rules' bodies. Fails when they would take more than
// MAX_CODE_SLOTS, naming the rule whose code passes the bound.
std::size_t checked_code_slots(std::span<const OptimizedRule> rules) {
    std::size_t total = 0;
    for (const OptimizedRule& rule : rules) {
        const std::size_t slots = expr_code_slots(rule.expr, uses_atomic_code(rule));
        // Subtracting from the bound cannot wrap, since `total` never passes it, while `total +
        // slots` could overflow for a huge count. With a bound of 100 and 70 slots taken, 30 more
        // still pass and 31 throw.
        if (slots > MAX_CODE_SLOTS - total) {
            // A slot is 8 bytes, and the shift by 20 turns bytes into whole MiB, rounding down.
            throw torv::Panic("the code of rule `" + rule.name + "` would bring the generated parser past " +
                              std::to_string(MAX_CODE_SLOTS * 8 >> 20) +
                              " MiB of tokens; in a non-atomic rule every repetition holds the code that it "
                              "repeats twice, so each level of repetitions nested in one another doubles it");
        }
        total += slots;
    }
    return total;
}

// More slots than everything around the rules' code takes: the fixed frame, the paths, and for
// each rule its function's frame, variant, entry and arm (under 200 slots, and its name, which
// takes a slot and its text in 8-byte slots, six times) and its documentation. Reserving room
// for the whole output up front writes it in one place instead of copying it as it grows; room
// that is never written costs no memory.
std::size_t frame_slots(const std::vector<OptimizedRule>& rules, const docs::DocComment& doc,
                        const std::vector<std::filesystem::path>& paths) {
    // The doc texts and the paths are counted at a whole slot for each byte, far more than the
    // bytes themselves fill, so there is no need to work out their exact size.
    std::size_t slots = 1024 + doc.grammar_doc.size();
    for (const std::filesystem::path& path : paths) slots += 16 + path.native().size();
    // The division rounds down, so the 2 covers both the name's own slot and a last, partly filled
    // one. A name of 20 bytes gives 2 + 2 = 4 slots, six times that is 24, and the rule adds 224.
    for (const OptimizedRule& rule : rules) slots += 200 + 6 * (2 + rule.name.size() / 8);
    for (const auto& [name, text] : doc.line_docs) slots += 16 + text.size();
    return slots;
}

// Writes `items` separated by commas, without one after the last; `item(out, i)` writes one.
template <class Item>
void write_separated(TokenStream& out, std::size_t count, const Item& item) {
    for (std::size_t i = 0; i < count; ++i) {
        // The comma goes in front of each item but the first, so a count of zero writes nothing at
        // all.
        if (i > 0) out.push(rust_syntax::punct(',', rust_syntax::Spacing::Alone));
        item(out, i);
    }
}

std::string current_directory() {
    std::string directory(256, '\0');
    // getcwd reports a short buffer as ERANGE without saying how much it needs, so the buffer
    // doubles (256, 512, 1024 bytes) until the path fits. Another error, such as a working
    // directory that has been removed, would not go away by growing and ends the loop with a
    // panic.
    while (::getcwd(directory.data(), directory.size()) == nullptr) {
        if (errno != ERANGE) throw torv::Panic("Unable to get current directory: " + os_error_debug(errno));
        directory.resize(directory.size() * 2);
    }
    // A successful getcwd ends the path with a NUL, so the search finds one; without the cut the
    // string would keep the unused zero bytes behind the path.
    directory.resize(directory.find('\0'));
    return directory;
}

// Writes a constant array that holds the text of each grammar file through `include_str!`. Cargo's
// dependency tracking covers files included that way, so an edited grammar makes the crate build
// again. An empty list of paths gives an array of length 0.
void write_include(TokenStream& out, const TokenTree& name, const std::vector<std::filesystem::path>& paths) {
    const std::filesystem::path directory = current_directory();
    quote_into<"#[allow(non_upper_case_globals)] const #name: [&'static str; #count] = [#elements];">(
        out, {{"name", rust_syntax::ident("_TORV_GRAMMAR_" + std::string(name.text()))},
              {"count", rust_syntax::usize_literal(paths.size())},
              {"elements", [&](TokenStream& out) {
                   write_separated(out, paths.size(), [&](TokenStream& out, std::size_t i) {
                       // The path is checked by itself before it is joined, so that bad bytes in
                       // the path and bad bytes that come from the working directory fail with
                       // different messages.
                       if (!torv::utf8::is_valid(paths[i].native())) throw torv::Panic("non-Unicode path");
                       // `/` keeps an absolute path as it is and drops the directory: `/work` with
                       // `src/a` gives `/work/src/a`, but with `/etc/a` it gives `/etc/a`.
                       const std::filesystem::path joined = directory / paths[i];
                       if (!torv::utf8::is_valid(joined.native())) throw torv::Panic("path contains invalid unicode");
                       quote_into<"include_str!(#path)">(out, {{"path", rust_syntax::string_literal(joined.native())}});
                   });
               }}});
}

// Each rule's name as the code writes it, made once for all the places that name the rule.
std::vector<TokenTree> raw_names(const std::vector<OptimizedRule>& rules) {
    // Entry i belongs to rules[i]. write_enum and generate walk both lists with one index, so
    // neither may be sorted or filtered without the other.
    std::vector<TokenTree> names;
    names.reserve(rules.size());
    for (const OptimizedRule& rule : rules) names.push_back(rust_syntax::raw_ident(rule.name));
    return names;
}

// Writes the enumeration and its `all_rules`. The variants keep the order of `rules`, which also
// fixes how the derived `Ord` compares them, with `EOI` below the rest when it is used.
void write_enum(TokenStream& out, const std::vector<OptimizedRule>& rules, const std::vector<TokenTree>& names,
                const docs::DocComment& doc, bool uses_eoi, bool non_exhaustive) {
    const auto doc_attribute = [](TokenStream& out, const std::string& text) {
        quote_into<"#[doc = #text]">(out, {{"text", rust_syntax::string_literal(text)}});
    };
    quote_into<"#grammar_doc #[allow(dead_code, non_camel_case_types, clippy::upper_case_acronyms)] "
               "#[derive(Clone, Copy, Debug, Eq, Hash, Ord, PartialEq, PartialOrd)] #marker pub enum Rule { "
               "#variants } impl Rule { pub fn all_rules() -> &'static [Rule] { &[#all] } }">(
        out, {{"grammar_doc",
               [&](TokenStream& out) {
                   if (!doc.grammar_doc.empty()) doc_attribute(out, doc.grammar_doc);
               }},
              {"marker",
               [&](TokenStream& out) {
                   // The attribute makes a `match` on Rule in another crate need a wildcard arm,
                   // so that a rule added to the grammar later does not break it.
                   if (non_exhaustive) quote_into<"#[non_exhaustive]">(out);
               }},
              {"variants",
               [&](TokenStream& out) {
                   // `EOI` brings its own comma because it stands outside the separated list. Rust
                   // allows a trailing comma there, so the code is still valid when no rules
                   // follow.
                   if (uses_eoi) quote_into<"#[doc = \"End-of-input\"] EOI,">(out);
                   write_separated(out, rules.size(), [&](TokenStream& out, std::size_t i) {
                       // Docs are looked up by the plain name of the rule, not by the identifier
                       // token in `names`; a rule without a doc line gets no attribute.
                       const auto line_doc = doc.line_docs.find(rules[i].name);
                       if (line_doc != doc.line_docs.end()) doc_attribute(out, line_doc->second);
                       out.push(names[i]);
                   });
               }},
              {"all", [&](TokenStream& out) {
                   // Runs over `names` alone, so `EOI` is not among the values that `all_rules`
                   // returns, even when the variant exists.
                   write_separated(out, names.size(), [&](TokenStream& out, std::size_t i) {
                       quote_into<"Rule::#name">(out, {{"name", names[i]}});
                   });
               }}});
}

// Writes the arms of the match on Rule. `uses_eoi` must be the value that write_enum was given:
// otherwise the match misses a variant or names one that is not there.
void write_patterns(TokenStream& out, const std::vector<TokenTree>& names, bool uses_eoi) {
    write_separated(out, names.size() + (uses_eoi ? 1 : 0), [&](TokenStream& out, std::size_t i) {
        // The index one past the names stands for `EOI`: with two rules and `uses_eoi` the count
        // is 3, and i = 2 writes this arm last.
        if (i == names.size()) return quote_into<"Rule::EOI => rules::EOI(state)">(out);
        quote_into<"Rule::#name => rules::#name(state)">(out, {{"name", names[i]}});
    });
}

// Writes what stands between the braces of a rule's function: the expression, wrapped in the calls
// that the rule's type asks for.
void write_body(TokenStream& out, const TokenTree& name, OptimizedRule& rule) {
    // Moves the expression out of the rule, so it can run only once for a rule. The switch below
    // takes one branch, and each template there names `#expr` a single time.
    const auto expr = [&](TokenStream& out) {
        // No atomic wrapper is added here, because the templates for these two types already put
        // one around the expression.
        if (rule.rule_type == RuleType::Atomic || rule.rule_type == RuleType::CompoundAtomic) {
            return write_expr(out, std::move(rule.expr), true);
        }
        if (!is_skipped(rule)) return write_expr(out, std::move(rule.expr), false);
        // Code without skips is not enough for WHITESPACE and COMMENT: they may call ordinary
        // rules whose bodies do skip. Setting the state to Atomic turns those calls of `skip` into
        // no-ops; otherwise `skip` would call WHITESPACE again from within itself.
        quote_into<"state.atomic(::torv::Atomicity::Atomic, |state| { #atomic })">(
            out, {{"atomic", [&](TokenStream& out) { write_expr(out, std::move(rule.expr), true); }}});
    };
    switch (rule.rule_type) {
        case RuleType::Normal:
            return quote_into<"state.rule(Rule::#name, |state| { #expr })">(out, {{"name", name}, {"expr", expr}});
        // A silent rule leaves out `state.rule`, so its body does not report the rule to the
        // state, though the rule still has its variant and its arm.
        case RuleType::Silent: return expr(out);
        case RuleType::Atomic:
            // The order of the two calls differs between the types. Here `state.rule` is entered
            // under the caller's atomicity and only the expression runs as Atomic; for the two
            // types below the atomicity changes first, so `state.rule` already sees the new one.
            return quote_into<"state.rule(Rule::#name, |state| { state.atomic(::torv::Atomicity::Atomic, |state| { "
                              "#expr }) })">(out, {{"name", name}, {"expr", expr}});
        case RuleType::CompoundAtomic:
            return quote_into<"state.atomic(::torv::Atomicity::CompoundAtomic, |state| { state.rule(Rule::#name, "
                              "|state| { #expr }) })">(out, {{"name", name}, {"expr", expr}});
        case RuleType::NonAtomic:
            // Setting NonAtomic makes `skip` work again inside this rule even when an atomic rule
            // calls it, since `skip` tests for exactly that value.
            return quote_into<"state.atomic(::torv::Atomicity::NonAtomic, |state| { state.rule(Rule::#name, "
                              "|state| { #expr }) })">(out, {{"name", name}, {"expr", expr}});
    }
}

const TokenStream& boxed() {
    // Built on the first call and kept, since each rule's function splices the path in twice.
    static const TokenStream path = box_type();
    return path;
}

// Whether a call's arguments hold a closure: `|state| ...` at their top level.
bool takes_closure(TokenStreamView arguments) {
    // A closure deeper inside a nested group does not count for this call; check_nested_calls
    // meets it when it walks into that group.
    return std::any_of(arguments.begin(), arguments.end(),
                       [](TokenTreeView tree) { return tree.is_punct() && tree.as_char() == '|'; });
}

// Fails when `code` nests more than MAX_NESTED_CALLS calls of one method with a closure
// argument (`state.lookahead(true, |state| ...)`, `.and_then(|state| ...)`) in one another. The
// walk keeps its own stack: predicates nest the code thousands of groups deep.
void check_nested_calls(TokenStreamView code, const std::string& rule) {
    struct Level {
        rust_syntax::detail::TreeIterator next;
        rust_syntax::detail::TreeIterator end;
        std::string_view method;  // the call whose arguments these are, when they hold a closure
    };
    // Counts the open calls for each method name separately, so a `repeat` inside a `sequence`
    // adds one to each and not two to either. The keys are views of the tokens' text, so `code`
    // must not change during the walk.
    std::unordered_map<std::string_view, std::size_t> depths;
    std::vector<Level> levels{{code.begin(), code.end(), {}}};
    std::string_view callee;  // the identifier right before the tree at hand
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.end) {
            // Leaving the arguments takes the call off its count, so only calls inside one another
            // add up. The chain `.and_then(|s| a).and_then(|s| b)` reaches a depth of 1, not 2.
            if (!level.method.empty()) --depths[level.method];
            levels.pop_back();
            // The tree just passed is now a group. Without the reset, the last identifier inside
            // it would pass for the callee of parentheses that follow: in `f(a)(|s| b)` the second
            // pair would be counted as a call of `a`.
            callee = {};
            continue;
        }
        const TokenTreeView tree = *level.next++;
        // `before` gets the identifier directly in front of this tree, and `callee` is set for the
        // next one. Punctuation or a group empties it, so in `state.rule(...)` the parentheses see
        // `rule`.
        const std::string_view before = std::exchange(callee, tree.is_ident() ? tree.text() : std::string_view{});
        if (!tree.is_group()) continue;
        const TokenStreamView contents = tree.stream();
        std::string_view method;
        if (tree.delimiter() == rust_syntax::Delimiter::Parenthesis && !before.empty() && takes_closure(contents)) {
            method = before;
            // Exactly MAX_NESTED_CALLS calls in one another still pass; the next one fails.
            if (++depths[method] > MAX_NESTED_CALLS) {
                throw torv::Panic("the code of rule `" + rule + "` nests more than " +
                                  std::to_string(MAX_NESTED_CALLS) + " calls of `" + std::string(method) +
                                  "` in one another, past the Rust compiler's default recursion limit; split "
                                  "the expressions nested that deep into rules of their own");
            }
        }
        // Groups that are not counted calls are walked too, with an empty method so that leaving
        // them changes no count. The push may move the vector's elements, so `level` must not be
        // used after it.
        levels.push_back({contents.begin(), contents.end(), method});
    }
}

// Takes the rule's expression; its name stays for the match arms.
void write_rule(TokenStream& out, OptimizedRule& rule, const TokenTree& name) {
    // Kept as an offset and not as a pointer, because the stream's storage can move while the rule
    // is written.
    const std::size_t start = out.slot_count();
    quote_into<"#[inline] #[allow(non_snake_case, unused_variables)] pub fn #name(state: #boxed<::torv::ParserState<'_, "
               "Rule>>) -> ::torv::ParseResult<#boxed<::torv::ParserState<'_, Rule>>> { #body }">(
        out, {{"name", name},
              {"boxed", boxed()},
              {"body", [&](TokenStream& out) { write_body(out, name, rule); }}});
    // Checks the tokens of this rule alone, so the message names the right rule. It runs after the
    // writing, so when it throws, `out` already holds the rule's code and should be dropped.
    check_nested_calls(TokenStreamView(out.first_slot() + start, out.last_slot()), rule.name);
}

void write_skip(TokenStream& out, const std::vector<OptimizedRule>& rules) {
    const auto defines = [&](std::string_view name) {
        return std::any_of(rules.begin(), rules.end(), [&](const OptimizedRule& rule) { return rule.name == name; });
    };
    const bool whitespace = defines("WHITESPACE");
    const bool comments = defines("COMMENT");
    // The function is written even for a grammar that defines neither rule, so that calls of
    // `skip` in the rules' code resolve. It lives in the module `hidden`, which is why it reaches
    // the rule functions through `super::visible`.
    quote_into<"#[inline] #[allow(dead_code, non_snake_case, unused_variables)] pub fn skip(state: "
               "#boxed<::torv::ParserState<'_, Rule>>) -> ::torv::ParseResult<#boxed<::torv::ParserState<'_, Rule>>> "
               "{ #body }">(
        out, {{"boxed", boxed()}, {"body", [&](TokenStream& out) {
                  if (whitespace && comments) {
                      // Matches blanks, then any number of rounds of one comment and the blanks
                      // behind it. For two blanks, a comment, a blank and a comment, the first
                      // repeat takes both blanks and two rounds take the rest.
                      quote_into<"if state.atomicity() == ::torv::Atomicity::NonAtomic\n"
                                 "{\n"
                                 "    state.sequence(|state|\n"
                                 "    {\n"
                                 "        state.repeat(|state|\n"
                                 "        super::visible::WHITESPACE(state)).and_then(|state|\n"
                                 "        {\n"
                                 "            state.repeat(|state|\n"
                                 "            {\n"
                                 "                state.sequence(|state|\n"
                                 "                {\n"
                                 "                    super::visible::COMMENT(state).and_then(|state|\n"
                                 "                    { state.repeat(|state| super::visible::WHITESPACE(state)) })\n"
                                 "                })\n"
                                 "            })\n"
                                 "        })\n"
                                 "    })\n"
                                 "} else { Ok(state) }">(out);
                  } else if (whitespace) {
                      quote_into<"if state.atomicity() == ::torv::Atomicity::NonAtomic\n"
                                 "{ state.repeat(|state| super::visible::WHITESPACE(state)) } else { Ok(state) }">(out);
                  } else if (comments) {
                      quote_into<"if state.atomicity() == ::torv::Atomicity::NonAtomic\n"
                                 "{ state.repeat(|state| super::visible::COMMENT(state)) } else { Ok(state) }">(out);
                  } else {
                      quote_into<"Ok(state)">(out);
                  }
              }}});
}

}  // namespace

// Writes the whole output: the optional grammar constant, the enumeration and the Parser
// implementation. It takes the rules by value because write_rule moves each expression out; what
// is written after the functions uses only the names.
TokenStream generate(parse_derive::ParsedDerive derive, std::vector<std::filesystem::path> paths,
                     std::vector<OptimizedRule> rules, const std::vector<std::string_view>& used_builtins,
                     const docs::DocComment& doc, bool include_grammar) {
    // Has to come first: it reads the expressions before they are moved away, and it stops an
    // oversized grammar before room is reserved for it.
    const std::size_t code_slots = checked_code_slots(rules);
    const bool uses_eoi = std::find(used_builtins.begin(), used_builtins.end(), "EOI") != used_builtins.end();
    std::vector<const TokenStream*> builtins;
    std::size_t builtin_slots = 0;
    for (const BuiltinRule& builtin : generate_builtin_rules()) {
        // Going through the built-in list, and not through `used_builtins`, writes each function
        // at most once even if a name is used twice, and keeps the order of that list.
        if (std::find(used_builtins.begin(), used_builtins.end(), builtin.name) != used_builtins.end()) {
            // The pointers are used after the loop has ended, so the list from
            // generate_builtin_rules must outlive this call; a list returned by value would leave
            // them dangling.
            builtins.push_back(&builtin.function);
            builtin_slots += builtin.function.slot_count();
        }
    }
    const rust_syntax::SplitGenerics generics = rust_syntax::split_for_impl(derive.generics);
    TokenStream out;
    out.reserve(code_slots + builtin_slots + frame_slots(rules, doc, paths) + generics.impl_generics.slot_count() +
                generics.type_generics.slot_count() + generics.where_clause.slot_count());
    if (include_grammar) write_include(out, derive.name, paths);
    const std::vector<TokenTree> names = raw_names(rules);
    write_enum(out, rules, names, doc, uses_eoi, derive.non_exhaustive);
    // Module paths pass over the function that `mod rules` stands in, so `super::super` from
    // `hidden` or `visible` is the module around the impl. The Rule enumeration must therefore be
    // written next to the impl. The `pub use` lets the arms say `rules::name`.
    quote_into<"#[allow(clippy::all)] impl #impl_generics ::torv::Parser<Rule> for #name #type_generics #where_clause { "
               "fn parse<'i>(rule: Rule, input: &'i str) -> #result<::torv::iterators::Pairs<'i, Rule>, "
               "::torv::error::Error<Rule>> { mod rules { #![allow(clippy::upper_case_acronyms)] pub mod hidden { "
               "use super::super::Rule; #skip } pub mod visible { use super::super::Rule; #functions } "
               "pub use self::visible::*; } ::torv::state(input, |state| { match rule { #arms } }) } }">(
        out, {{"impl_generics", generics.impl_generics},
              {"name", derive.name},
              {"type_generics", generics.type_generics},
              {"where_clause", generics.where_clause},
              {"result", result_type()},
              {"skip", [&](TokenStream& out) { write_skip(out, rules); }},
              {"arms", [&](TokenStream& out) { write_patterns(out, names, uses_eoi); }},
              {"functions", [&](TokenStream& out) {
                   for (std::size_t i = 0; i < rules.size(); ++i) write_rule(out, rules[i], names[i]);
                   for (const TokenStream* builtin : builtins) out.append(*builtin);
               }}});
    return out;
}

TokenStream generate_include(const TokenTree& name, std::vector<std::filesystem::path> paths) {
    TokenStream out;
    write_include(out, name, paths);
    return out;
}

TokenStream generate_enum(const std::vector<OptimizedRule>& rules, const docs::DocComment& doc, bool uses_eoi,
                          bool non_exhaustive) {
    TokenStream out;
    write_enum(out, rules, raw_names(rules), doc, uses_eoi, non_exhaustive);
    return out;
}

TokenStream generate_patterns(const std::vector<OptimizedRule>& rules, bool uses_eoi) {
    TokenStream out;
    write_patterns(out, raw_names(rules), uses_eoi);
    return out;
}

TokenStream generate_rule(OptimizedRule rule) {
    // generate checks all rules together; a rule written by itself needs the check here, before
    // write_rule takes its expression.
    checked_code_slots(std::span(&rule, 1));
    TokenStream out;
    write_rule(out, rule, rust_syntax::raw_ident(rule.name));
    return out;
}

TokenStream generate_skip(const std::vector<OptimizedRule>& rules) {
    TokenStream out;
    write_skip(out, rules);
    return out;
}

// The leading `::` starts these paths at the crate root, so a type named Box, Result or Option in
// the user's module cannot take their place.
TokenStream box_type() { return quote<"::std::boxed::Box">(); }
TokenStream result_type() { return quote<"::std::result::Result">(); }
TokenStream option_type() { return quote<"::std::option::Option">(); }

}  // namespace torv_generator::generator
