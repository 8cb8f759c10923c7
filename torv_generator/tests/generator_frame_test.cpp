/*
 * Checks the code that surrounds the generated expressions: the grammar constant, the `Rule`
 * enumeration, the rule functions, the skip function and the parser implementation. Grammar text
 * goes through the front end by `check`, then either through the whole generator or through one of
 * its parts, and the result is compared as token trees with text assembled by the helpers below.
 * Further tests cover include paths, which depend on the current directory, and the limits on code
 * size, expression depth and nested calls.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <unistd.h>

#include <rust_syntax/builders.hpp>
#include <rust_syntax/printer.hpp>
#include <torv_generator/generator.hpp>
#include <torv_meta/parser.hpp>

#include "expect_panic.hpp"
#include "generated_code.hpp"
#include "meta_grammar.hpp"

namespace torv_generator::generator {
namespace {

namespace fs = std::filesystem;
using testing::check;
using testing::derive_of;
using testing::function_names;
using testing::generated;
using testing::same_code;
using torv_meta::optimizer::OptimizedExpr;

std::string read_text(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    // A file that could not be opened is still in its failed state here, so a wrong path throws
    // with its name instead of giving empty text. An empty file marks only `text` as failed and is
    // returned as an empty string.
    if (!file) throw std::runtime_error("cannot read " + path);
    return text.str();
}

const std::string state_box = "::std::boxed::Box<::torv::ParserState<'_, Rule>>";
const std::string signature = "(state: " + state_box + ") -> ::torv::ParseResult<" + state_box + ">";

// `name` is written as it appears in the code, with its `r#`. Rule functions do not allow dead
// code, unlike the skip function and the built-ins.
std::string rule_function(const std::string& name, const std::string& body) {
    return "#[inline] #[allow(non_snake_case, unused_variables)] pub fn " + name + signature + " { " + body + " }";
}

std::string skip_function(const std::string& body) {
    return "#[inline] #[allow(dead_code, non_snake_case, unused_variables)] pub fn skip" + signature + " { " + body +
           " }";
}

// Sits between the grammar's documentation and `#[non_exhaustive]`, so tests with either of these
// put them around it.
const std::string enum_attributes =
    "#[allow(dead_code, non_camel_case_types, clippy::upper_case_acronyms)] "
    "#[derive(Clone, Copy, Debug, Eq, Hash, Ord, PartialEq, PartialOrd)]";

// The implementation for the item P, its rules module holding SKIP and FUNCTIONS.
std::string implementation(const std::string& skip, const std::string& functions, const std::string& arms) {
    // Rules live in `visible` and the skip function in `hidden`. The two call each other through
    // `super::`, and the re-export lets the match arms write `rules::name`. The pieces passed in
    // are inserted as they are, so `arms` must bring its own commas.
    return "#[allow(clippy::all)] impl ::torv::Parser<Rule> for P { fn parse<'i>(rule: Rule, input: &'i str) -> "
           "::std::result::Result<::torv::iterators::Pairs<'i, Rule>, ::torv::error::Error<Rule>> { mod rules { "
           "#![allow(clippy::upper_case_acronyms)] pub mod hidden { use super::super::Rule; " +
           skip + " } pub mod visible { use super::super::Rule; " + functions +
           " } pub use self::visible::*; } ::torv::state(input, |state| { match rule { " + arms + " } }) } }";
}

TEST(Frame, TheWholeOutputForAGrammarOfThreeRules) {
    testing::CheckedGrammar grammar = check("WHITESPACE = _{ \" \" }\n/// doc a\na = { \"x\" ~ b ~ EOI }\nb = @{ \"y\" }\n");
    // An empty list of paths with the constant switched on still writes the constant, as an array
    // of length 0.
    const TokenStream code = generate(derive_of("struct P;"), {}, std::move(grammar.rules), grammar.used_builtins,
                                      grammar.doc, true);
    // Skipping happens only while the state is non-atomic; otherwise the state is handed back
    // unchanged, so atomic rules pay no attention to whitespace.
    const std::string whitespace_skip =
        "if state.atomicity() == ::torv::Atomicity::NonAtomic { state.repeat(|state| "
        "super::visible::WHITESPACE(state)) } else { Ok(state) }";
    // `EOI` is the first variant, but its arm and function come after those of the grammar's
    // rules. The silent `WHITESPACE` has no `state.rule` call, yet still has a variant and an arm.
    EXPECT_TRUE(same_code(
        code,
        "#[allow(non_upper_case_globals)] const _TORV_GRAMMAR_P: [&'static str; 0usize] = []; " + enum_attributes +
            " pub enum Rule { #[doc = \"End-of-input\"] EOI, r#WHITESPACE, #[doc = \"doc a\"] r#a, r#b } impl Rule { "
            "pub fn all_rules() -> &'static [Rule] { &[Rule::r#WHITESPACE, Rule::r#a, Rule::r#b] } }" +
            implementation(
                skip_function(whitespace_skip),
                rule_function("r#WHITESPACE", "state.atomic(::torv::Atomicity::Atomic, |state| { state.match_string(\" \") })") +
                    rule_function("r#a", "state.rule(Rule::r#a, |state| { state.sequence(|state| { "
                                         "state.match_string(\"x\").and_then(|state| { super::hidden::skip(state) })"
                                         ".and_then(|state| { self::r#b(state) }).and_then(|state| { "
                                         "super::hidden::skip(state) }).and_then(|state| { self::r#EOI(state) }) }) })") +
                    rule_function("r#b", "state.rule(Rule::r#b, |state| { state.atomic(::torv::Atomicity::Atomic, "
                                         "|state| { state.match_string(\"y\") }) })") +
                    "#[inline] #[allow(dead_code, non_snake_case, unused_variables)] pub fn EOI" + signature +
                    " { state.rule(Rule::EOI, |state| state.end_of_input()) }",
                "Rule::r#WHITESPACE => rules::r#WHITESPACE(state), Rule::r#a => rules::r#a(state), "
                "Rule::r#b => rules::r#b(state), Rule::EOI => rules::EOI(state)")));
}

// With no rules the enumeration, the list and the match are all empty, and the skip function is
// still written, returning the state unchanged.
TEST(Frame, AGrammarWithoutRules) {
    EXPECT_TRUE(same_code(generated(""), enum_attributes +
                                             " pub enum Rule {} impl Rule { pub fn all_rules() -> &'static [Rule] "
                                             "{ &[] } }" +
                                             implementation(skip_function("Ok(state)"), "", "")));
}

TEST(Frame, BuiltInFunctionsThatTheGrammarUses) {
    struct Case {
        const char* grammar;
        std::vector<std::string> functions;
    };
    // `all_rules`, `parse` and `skip` come first in each row because names are collected in source
    // order at every depth. A built-in used twice is defined once.
    const Case cases[] = {
        {"a = { \"a\" }", {"all_rules", "parse", "skip", "a"}},
        {"a = { ASCII_DIGIT ~ ASCII_DIGIT }", {"all_rules", "parse", "skip", "a", "ASCII_DIGIT"}},
        // In the list's order, whatever order the grammar uses them in.
        {"a = { NEWLINE ~ ALPHABETIC ~ ANY ~ EOI }",
         {"all_rules", "parse", "skip", "a", "ANY", "EOI", "NEWLINE", "ALPHABETIC"}},
        // A rule of the grammar under a built-in's name is the grammar's.
        {"a = { ASCII_DIGIT }\nASCII_DIGIT = { \"0\" }", {"all_rules", "parse", "skip", "a", "ASCII_DIGIT"}},
    };
    for (const Case& c : cases) EXPECT_EQ(function_names(generated(c.grammar)), c.functions) << c.grammar;
    // The function names are the same whether the built-in or the grammar's rule is written, so
    // the body decides: the built-in digit rule would call `match_range`, while the grammar's rule
    // matches the string `0`.
    const TokenStream own = generated("a = { ASCII_DIGIT }\nASCII_DIGIT = { \"0\" }");
    EXPECT_EQ(rust_syntax::print(own).find("match_range"), std::string::npos);
}

TEST(Frame, EoiAddsItsVariantArmAndFunctionOnlyWhenUsed) {
    const std::string with = rust_syntax::print(generated("a = { \"a\" ~ EOI }"));
    for (const char* part : {"{ #[doc = \"End-of-input\"] EOI, r#a }", "Rule::EOI => rules::EOI(state)", "pub fn EOI"}) {
        // The part is lexed and printed first so that its spacing agrees with the printed code; a
        // search for the raw text would depend on how it is laid out here.
        EXPECT_NE(with.find(rust_syntax::print(testing::rust(part))), std::string::npos) << part << "\n" << with;
    }
    EXPECT_EQ(rust_syntax::print(generated("a = { \"a\" }")).find("EOI"), std::string::npos);
}

TEST(Frame, TheFourSkipBodies) {
    struct Case {
        const char* grammar;
        std::string body;
    };
    const std::string non_atomic = "if state.atomicity() == ::torv::Atomicity::NonAtomic ";
    // With both rules the skip reads whitespace, then any number of comments, each followed by
    // more whitespace. For ` # #` that is a space, a comment, a space and a comment. The last row
    // defines `COMMENT` first to show that the order in the grammar has no influence.
    const Case cases[] = {
        {"a = { \"a\" }", "Ok(state)"},
        {"WHITESPACE = { \" \" }",
         non_atomic + "{ state.repeat(|state| super::visible::WHITESPACE(state)) } else { Ok(state) }"},
        {"COMMENT = { \"#\" }", non_atomic + "{ state.repeat(|state| super::visible::COMMENT(state)) } else { Ok(state) }"},
        {"COMMENT = { \"#\" }\nWHITESPACE = { \" \" }",
         non_atomic +
             "{ state.sequence(|state| { state.repeat(|state| super::visible::WHITESPACE(state)).and_then(|state| { "
             "state.repeat(|state| { state.sequence(|state| { super::visible::COMMENT(state).and_then(|state| { "
             "state.repeat(|state| super::visible::WHITESPACE(state)) }) }) }) }) }) } else { Ok(state) }"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(same_code(generate_skip(check(c.grammar).rules), skip_function(c.body))) << c.grammar;
    }
}

TEST(Frame, EveryRuleTypeAndTheRulesThatSkipping) {
    struct Case {
        const char* rule;
        std::string function;
    };
    // The bodies `a ~ b` with and without the skip between the items; the table combines them with
    // the wrappers of each rule type.
    const std::string sequence_of_a_b =
        "state.sequence(|state| { self::r#a(state).and_then(|state| { super::hidden::skip(state) })"
        ".and_then(|state| { self::r#b(state) }) })";
    const std::string atomic_a_b = "state.sequence(|state| { self::r#a(state).and_then(|state| { self::r#b(state) }) })";
    // A silent rule drops `state.rule`. `@` puts the atomic call inside `state.rule`, while `$`
    // and `!` put it outside. `WHITESPACE` and `COMMENT` get an atomic body whatever their type: a
    // plain `WHITESPACE` gives the same code as one with `@`, and `COMMENT = !{..}` has an atomic
    // call inside its non-atomic one.
    const Case cases[] = {
        {"r = { a ~ b }", rule_function("r#r", "state.rule(Rule::r#r, |state| { " + sequence_of_a_b + " })")},
        {"r = _{ a ~ b }", rule_function("r#r", sequence_of_a_b)},
        {"r = @{ a ~ b }", rule_function("r#r", "state.rule(Rule::r#r, |state| { state.atomic(::torv::Atomicity::Atomic, "
                                                "|state| { " + atomic_a_b + " }) })")},
        {"r = ${ a ~ b }", rule_function("r#r", "state.atomic(::torv::Atomicity::CompoundAtomic, |state| { "
                                                "state.rule(Rule::r#r, |state| { " + atomic_a_b + " }) })")},
        {"r = !{ a ~ b }", rule_function("r#r", "state.atomic(::torv::Atomicity::NonAtomic, |state| { "
                                                "state.rule(Rule::r#r, |state| { " + sequence_of_a_b + " }) })")},
        // The rules that the skip repeats read their bodies without skipping.
        {"WHITESPACE = { a ~ b }",
         rule_function("r#WHITESPACE", "state.rule(Rule::r#WHITESPACE, |state| { state.atomic(::torv::Atomicity::Atomic, "
                                       "|state| { " + atomic_a_b + " }) })")},
        {"WHITESPACE = _{ a ~ b }",
         rule_function("r#WHITESPACE", "state.atomic(::torv::Atomicity::Atomic, |state| { " + atomic_a_b + " })")},
        {"WHITESPACE = @{ a ~ b }",
         rule_function("r#WHITESPACE", "state.rule(Rule::r#WHITESPACE, |state| { state.atomic(::torv::Atomicity::Atomic, "
                                       "|state| { " + atomic_a_b + " }) })")},
        {"COMMENT = !{ a ~ b }",
         rule_function("r#COMMENT", "state.atomic(::torv::Atomicity::NonAtomic, |state| { state.rule(Rule::r#COMMENT, "
                                    "|state| { state.atomic(::torv::Atomicity::Atomic, |state| { " + atomic_a_b + " }) }) })")},
    };
    for (const Case& c : cases) {
        // The rule under test is written first so that `front()` finds it; `a` and `b` are defined
        // because the front end rejects undefined names.
        testing::CheckedGrammar grammar = check(std::string(c.rule) + "\na = { \"a\" }\nb = { \"b\" }");
        EXPECT_TRUE(same_code(generate_rule(std::move(grammar.rules.front())), c.function)) << c.rule;
    }
}

TEST(Frame, RulesNamedLikeKeywords) {
    const std::string code = rust_syntax::print(generated("type = { match }\nmatch = { \"m\" }"));
    // These parts are searched for as written, so they must follow the printer's spacing exactly.
    for (const char* part : {"r#type,", "Rule::r#type => rules::r#type(state)", "pub fn r#match(", "self::r#match(state)"}) {
        EXPECT_NE(code.find(part), std::string::npos) << part << "\n" << code;
    }
    // Rust does not accept these four words as raw identifiers, so `r#` cannot rescue a rule with
    // such a name and the generator has to refuse it.
    for (const std::string name : {"self", "Self", "super", "crate"}) {
        EXPECT_PANIC(generated(name + " = { \"a\" }"), "`" + name + "` cannot be a raw identifier");
    }
}

TEST(Frame, DocumentationAndTheNonExhaustiveMark) {
    // An empty entry and a missing one differ: `a` gets an empty `doc` attribute, `c` gets none.
    // The line break in the grammar's text becomes an escape inside a single attribute.
    docs::DocComment doc{"Grammar\ndoc", {{"a", ""}, {"b", "B"}}};
    std::vector<OptimizedRule> rules = check("a = { \"a\" }\nb = { \"b\" }\nc = { \"c\" }").rules;
    EXPECT_TRUE(same_code(generate_enum(rules, doc, false, true),
                          "#[doc = \"Grammar\\ndoc\"] " + enum_attributes +
                              " #[non_exhaustive] pub enum Rule { #[doc = \"\"] r#a, #[doc = \"B\"] r#b, r#c } impl Rule "
                              "{ pub fn all_rules() -> &'static [Rule] { &[Rule::r#a, Rule::r#b, Rule::r#c] } }"));
    // The third argument adds the `EOI` variant and the fourth the `#[non_exhaustive]` mark. `EOI`
    // stays out of `all_rules` even when it is the only variant.
    EXPECT_TRUE(same_code(generate_enum({}, {}, true, false),
                          enum_attributes + " pub enum Rule { #[doc = \"End-of-input\"] EOI, } impl Rule "
                                            "{ pub fn all_rules() -> &'static [Rule] { &[] } }"));
}

// The trees of the implementation header, from `impl` to its body.
TokenStream parser_impl_header(const TokenStream& code) {
    TokenStream header;
    int impls = 0;
    for (const rust_syntax::TokenTreeView tree : code) {
        if (tree.is_ident() && tree.text() == "impl") ++impls;
        // The first top-level `impl` belongs to `Rule`, so nothing is kept until the second, the
        // parser's. Its `impl` token is itself part of the header, and the first brace group after
        // it is the body.
        if (impls < 2) continue;
        if (tree.is_group() && tree.delimiter() == rust_syntax::Delimiter::Brace) break;
        header.push(tree);
    }
    return header;
}

TEST(Frame, GenericsSplitForTheImplementation) {
    // The implementation's parameters keep their bounds but lose the defaults `u8` and `3`, which
    // Rust does not allow there. After `P` only the names remain, so `const N: usize = 3` becomes
    // plain `N`.
    const auto derive = derive_of("struct P<'a, T: Clone + 'a = u8, const N: usize = 3> where T: Copy { x: &'a T }");
    EXPECT_TRUE(same_code(parser_impl_header(generated("a = { \"a\" }", derive)),
                          "impl<'a, T: Clone + 'a, const N: usize> ::torv::Parser<Rule> for P<'a, T, N> where T: Copy"));
    EXPECT_TRUE(same_code(parser_impl_header(generated("a = { \"a\" }")), "impl ::torv::Parser<Rule> for P"));
}

// Runs in a fresh folder that it makes the current directory, and leaves it again.
class GrammarFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "torv-include-XXXXXX").string();
        // `mkdtemp` replaces the `X`s in place and needs a writable buffer, so the folder's name
        // is taken from `name` only after the call.
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        folder_ = name;
        // The old directory must be read before the change, or `TearDown` could not return to it.
        before_ = fs::current_path();
        fs::current_path(folder_);
    }
    void TearDown() override {
        // The current directory belongs to the whole process, so it is restored before the folder
        // is removed; otherwise later tests would run in a directory that no longer exists.
        fs::current_path(before_);
        fs::remove_all(folder_);
    }

    fs::path folder_;
    fs::path before_;
};

TEST_F(GrammarFiles, TheConstantIncludesEachFileFromTheCurrentDirectory) {
    // Asked of the system rather than taken from `folder_`, since the temporary path may contain
    // symbolic links that the reported directory has resolved.
    const std::string here = fs::current_path().string();
    // A relative path is appended to the current directory without being tidied, so `./` survives,
    // and an absolute path is kept as it is. The constant's name drops the `r#` of the raw
    // identifier.
    EXPECT_TRUE(same_code(generate_include(rust_syntax::raw_ident("type"), {"./g.torv", "/abs/h.torv"}),
                          "#[allow(non_upper_case_globals)] const _TORV_GRAMMAR_type: [&'static str; 2usize] = "
                          "[include_str!(\"" + here + "/./g.torv\"), include_str!(\"/abs/h.torv\")];"));
    // Without the constant, the output starts with the enumeration.
    testing::CheckedGrammar grammar = check("a = { \"a\" }");
    const TokenStream code = generate(derive_of("struct P;"), {"a.torv"}, std::move(grammar.rules), {}, {}, false);
    EXPECT_EQ((*code.begin()).debug(), "#");
    // The constant would begin with `#` as well, so it is the search for its name that shows it is
    // absent.
    EXPECT_EQ(rust_syntax::print(code).find("_TORV_GRAMMAR_"), std::string::npos);
}

TEST_F(GrammarFiles, PathsThatAreNotUnicodeAndAMissingCurrentDirectory) {
    const rust_syntax::TokenTree name = rust_syntax::ident("P");
    // The byte `0xff` cannot occur in UTF-8, so the path cannot be written as a Rust string.
    EXPECT_PANIC(generate_include(name, {"/abs/\xff.torv"}), "non-Unicode path");
    const fs::path odd = folder_ / "\xfe";
    fs::create_directory(odd);
    // From here on the current directory itself is not valid UTF-8. That matters only to relative
    // paths, which are joined to it; the absolute path below is still accepted.
    fs::current_path(odd);
    EXPECT_PANIC(generate_include(name, {"g.torv"}), "path contains invalid unicode");
    EXPECT_NO_THROW(generate_include(name, {"/abs/g.torv"}));
    // Linux lets a process remove its own current directory, after which asking for the directory
    // fails with error 2. The call below has no paths at all and still fails, so the directory is
    // looked up even when no path needs it.
    fs::remove(odd);
    EXPECT_PANIC(generate_include(name, {}),
                 "Unable to get current directory: Os { code: 2, kind: NotFound, message: \"No such file or directory\" }");
}

TEST(Frame, CodeTooLargeIsRefusedBeforeItIsBuilt) {
    // Each level of non-atomic repetitions doubles the code of the levels inside it.
    std::string nested = "\"a\"";
    // 200 levels would mean about 2^200 copies of the innermost code, so the refusal has to come
    // from the computed size. They also exceed the limit on nested calls; the message shows that
    // size is checked first.
    for (int level = 0; level < 200; ++level) nested = "(\"b\" ~ " + nested + ")*";
    const std::string message =
        "the code of rule `deep` would bring the generated parser past 128 MiB of tokens; in a non-atomic rule every "
        "repetition holds the code that it repeats twice, so each level of repetitions nested in one another doubles it";
    // The small rule `a` comes first to show that the message names the rule that is too large.
    // The next check gets the same message from `generate_rule` alone.
    EXPECT_PANIC(generated("a = { \"a\" }\ndeep = { " + nested + " }"), message);
    EXPECT_PANIC(generate_rule(std::move(check("deep = { " + nested + " }").rules.front())), message);
    // Atomic code repeats once: the same nesting is small (at most as deep as the compiler takes).
    nested = "\"a\"";
    // 100 levels stay below the limit of 128 nested calls of one method, so only the size is in
    // question here.
    for (int level = 0; level < 100; ++level) nested = "(\"b\" ~ " + nested + ")*";
    EXPECT_NO_THROW(generated("deep = @{ " + nested + " }"));
}

TEST(Frame, TheDeepestExpressionsThatTheFrontEndReads) {
    // Each prefix operator is one more level of the tree, down to the deepest the front end
    // accepts; the expression code is built and printed level by level (as a rule it nests too
    // many calls, see below).
    std::string prefixes;
    // The loop adds one operator fewer than the allowed depth, because the string literal is
    // itself a level. A limit of 4 would give `!&!`, three operators and the literal.
    for (std::size_t level = 1; level < torv_meta::parser::MAX_EXPRESSION_DEPTH; ++level) prefixes += level % 2 ? "!" : "&";
    testing::CheckedGrammar grammar = check("a = { " + prefixes + "\"a\" }\nb = @{ " + prefixes + "\"b\" }");
    for (const bool atomic : {false, true}) {
        OptimizedExpr& expr = grammar.rules[atomic ? 1 : 0].expr;
        // Calls the expression generators directly, which skips the check on nested calls that
        // `generate_rule` makes. Each pass moves the expression out of a different rule.
        const TokenStream code = atomic ? generate_expr_atomic(std::move(expr)) : generate_expr(std::move(expr));
        // Printing and lexing again must give the same trees, which shows that nothing is lost in
        // the text even at this depth.
        EXPECT_EQ(rust_syntax::lex(rust_syntax::print(code)).value(), code);
    }
    // One more operator passes the limit; `check` turns the front end's error into this exception.
    EXPECT_THROW(check("a = { !" + prefixes + "\"a\" }"), std::runtime_error);
}

TEST(Frame, CallsNestedPastTheCompilersRecursionLimitAreRefused) {
    const auto repeated = [](std::string_view text, std::size_t times) {
        std::string out;
        for (std::size_t i = 0; i < times; ++i) out += text;
        return out;
    };
    // Each predicate is one more `lookahead` call in the one before.
    const std::string deepest = repeated("&", MAX_NESTED_CALLS) + "\"a\"";
    EXPECT_NO_THROW(generated("a = { " + deepest + " }"));
    const std::string message = "the code of rule `deep` nests more than 128 calls of `lookahead` in one another, "
                                "past the Rust compiler's default recursion limit; split the expressions nested "
                                "that deep into rules of their own";
    // One predicate more than the accepted 128. `deep` is silent here and an ordinary rule in the
    // next check, and both get the same message.
    EXPECT_PANIC(generated("a = { \"a\" }\ndeep = _{ &" + deepest + " }"), message);
    EXPECT_PANIC(generate_rule(std::move(check("deep = { &" + deepest + " }").rules.front())), message);
    EXPECT_PANIC(generated("deep = { " + repeated("PUSH(", 129) + "\"a\"" + repeated(")", 129) + " }"),
                 "the code of rule `deep` nests more than 128 calls of `stack_push` in one another, past the Rust "
                 "compiler's default recursion limit; split the expressions nested that deep into rules of their own");
    // Calls of different methods count apart, and each rule is a function of its own.
    EXPECT_NO_THROW(generated("a = { " + repeated("&PUSH(", 128) + "\"a\"" + repeated(")", 128) + " }"));
    // Rule `a` calls the function of `b` instead of containing its code, so the depths of the two
    // rules do not add up.
    EXPECT_NO_THROW(generated("a = { " + deepest + " ~ b }\nb = { " + deepest + " }"));
}

// The runtime crate's tests compile and run the code that the derive gives two of their
// grammars, written out beside each grammar.
TEST(Frame, TheCodeThatTheRuntimeCratesTestsCompile) {
    for (const std::string name : {"json", "stack"}) {
        const std::string folder = std::string(TORV_SOURCE_DIR) + "/rust/torv/tests/grammars/";
        const std::string expected = read_text(folder + name + ".rs");
        const std::string item = name == "json" ? "JsonParser" : "StackParser";
        const std::string grammar_text = read_text(folder + name + ".torv");
        testing::CheckedGrammar grammar = check(grammar_text);
        const TokenStream code = generate(derive_of("struct " + item + ";"), {}, std::move(grammar.rules),
                                          grammar.used_builtins, grammar.doc, true);
        // The stored file may have text before the generated code, so the comparison starts at the
        // constant's attribute, the first thing the generator writes. If that attribute were
        // missing, `find` would return `npos` and `substr` would throw rather than compare
        // nothing.
        EXPECT_TRUE(same_code(code, expected.substr(expected.find("#[allow(non_upper_case_globals)]")))) << name;
    }
}

TEST(Frame, TheGrammarOfTheGrammarLanguage) {
    const TokenStream code = generated(meta_grammar_text());
    // A realistic grammar has to stay far below the size limit, under one 256th of it, so that the
    // limit affects only extreme nesting.
    EXPECT_LT(code.slot_count(), MAX_CODE_SLOTS / 256);
    EXPECT_EQ(rust_syntax::lex(rust_syntax::print(code)).value(), code);
}

}  // namespace
}  // namespace torv_generator::generator
