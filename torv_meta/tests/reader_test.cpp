/*
 * Checks the way from grammar text to rule trees. The text is parsed into pairs,
 * consume_rules_with_spans folds these into ParserNode trees that carry byte spans, and
 * convert_rule or convert_node drops the spans. The helpers write a tree, or the one error that
 * came instead, as a single line, so a table row can expect either. Refusals of the reader are
 * returned as errors, whereas undecodable literals and pairs of an impossible shape panic. Some
 * tests call the inner steps directly, with offsets that start at zero and not after a wrapping
 * rule head.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "expect_panic.hpp"
#include <torv_meta/parser.hpp>

namespace {

using torv_meta::ast::RuleType;
using torv_meta::parser::Errors;
using torv_meta::parser::MAX_EXPRESSION_DEPTH;
using torv_meta::parser::ParserNode;
using torv_meta::parser::ParserRule;
using torv_meta::parser::grammar::Rule;
namespace parser = torv_meta::parser;
namespace tree = torv_meta::tree;

std::string span_text(const torv::Span& span) {
    std::string text = "@";
    text += std::to_string(span.start());
    text += "..";
    text += std::to_string(span.end());
    return text;
}

// The compact text form of a reader tree with byte offsets: a node with children shows its
// span after its kind, `Sequence@4..9(Identifier("a")@4..5, Identifier("b")@8..9)`; a leaf
// after its payload.
void append_node(std::string& out, const ParserNode& node) {
    std::visit(
        [&](const auto& kind) {
            using Kind = std::remove_cvref_t<decltype(kind)>;
            // Collected apart from the output because the place of the span depends on whether the
            // node has a child, and that is known only after the last field.
            std::string fields;
            bool has_children = false;
            const auto append_field = [&](const auto& field) {
                using Field = std::remove_cvref_t<decltype(field)>;
                // An empty buffer marks the first field. This works because each field adds at
                // least one character: even an empty string is written with its quotes.
                if (!fields.empty()) fields += ", ";
                if constexpr (tree::is_child<Field>) {
                    has_children = true;
                    // Recurses once per level of the tree, so this form suits trees of moderate
                    // depth; the tests with very long chains use body_top instead.
                    append_node(fields, *field);
                } else if constexpr (std::is_same_v<Field, std::string>) {
                    tree::append_quoted(fields, field);
                } else if constexpr (std::is_same_v<Field, std::optional<std::int32_t>>) {
                    // An absent number is written as None, as in PEEK[1..], whose slice has a
                    // start and no end.
                    fields += field ? std::to_string(*field) : "None";
                } else {
                    fields += std::to_string(field);
                }
            };
            // The fold over the comma operator visits the fields from left to right, so children
            // and numbers appear in the order in which the kind lists them.
            std::apply([&](const auto&... field) { (append_field(field), ...); },
                       Kind::fields(kind));
            out += Kind::kind_name;
            if (has_children) out += span_text(node.span);
            out += "(" + fields + ")";
            if (!has_children) out += span_text(node.span);
        },
        node.expr);
}

std::string node_text(const ParserNode& node) {
    std::string out;
    append_node(out, node);
    return out;
}

const char* type_name(RuleType type) {
    switch (type) {
        case RuleType::Normal: return "Normal";
        case RuleType::Silent: return "Silent";
        case RuleType::Atomic: return "Atomic";
        case RuleType::CompoundAtomic: return "CompoundAtomic";
        case RuleType::NonAtomic: return "NonAtomic";
    }
    // Reached just for a value outside the enumerators; the switch has no default, which lets the
    // compiler warn when a new rule type is not handled.
    return "?";
}

// The one reader error as `message@start..end`.
std::string error_text(const Errors& errors) {
    // A count other than one turns into text that no expected message equals, so an unexpected
    // second error fails the row and does not go unseen.
    if (errors.size() != 1) return std::to_string(errors.size()) + " errors";
    const auto* span = std::get_if<torv::offset_location::Span>(&errors.front().location());
    // An error may be located at a single position in place of a range; the text says so, as there
    // is no end to print.
    if (span == nullptr) return errors.front().message() + " at a position";
    return errors.front().message() + "@" + std::to_string(span->start) + ".." +
           std::to_string(span->end);
}

torv::Pairs<Rule> pairs_of(Rule rule, std::string_view text) {
    auto parsed = parser::parse(rule, text);
    // A syntax error throws and is not returned as text, so a row whose grammar does not even
    // parse fails loudly and cannot be mistaken for a refusal by the reader.
    if (parsed.is_err()) throw std::runtime_error("syntax error: " + parsed.error().message());
    return std::move(parsed).value();
}

// The rules of `grammar`, `name@start..end Type: body` joined by "; ", or the reader's error.
std::string read(std::string_view grammar) {
    auto rules = parser::consume_rules_with_spans(pairs_of(Rule::grammar_rules, grammar));
    // Tree and error share the return type, which lets tables hold accepted and refused grammars
    // side by side.
    if (rules.is_err()) return error_text(rules.error());
    std::string out;
    for (const ParserRule& rule : rules.value()) {
        if (!out.empty()) out += "; ";
        out += rule.name + span_text(rule.span) + " " + type_name(rule.rule_type) + ": " +
               node_text(rule.node);
    }
    return out;
}

// The tree of the one rule `r={` + text + `}`, or the reader's error; offsets in `text` are
// shifted by 3.
std::string body(std::string_view text) {
    auto rules = parser::consume_rules_with_spans(
        pairs_of(Rule::grammar_rules, "r={" + std::string(text) + "}"));
    if (rules.is_err()) return error_text(rules.error());
    return node_text(rules.value().front().node);
}

struct Case {
    std::string_view input;
    std::string_view expected;
};

void expect_bodies(const std::vector<Case>& cases) {
    // The input is added to the failure message because all rows fail at this same source line.
    for (const Case& c : cases) EXPECT_EQ(body(c.input), c.expected) << c.input;
}

// The span of a rule covers its name and not the whole definition. Documentation lines produce no
// rule but still count in the offsets: the first two take 8 and 10 bytes, so ab starts at 18. A
// grammar with nothing but documentation gives no rules and no error.
TEST(ReaderTest, RuleHeadsAndTypes) {
    const std::vector<Case> cases = {
        {"a = { b }", R"(a@0..1 Normal: Identifier("b")@6..7)"},
        {"a = _{ b }", R"(a@0..1 Silent: Identifier("b")@7..8)"},
        {"a = @{ b }", R"(a@0..1 Atomic: Identifier("b")@7..8)"},
        {"a = ${ b }", R"(a@0..1 CompoundAtomic: Identifier("b")@7..8)"},
        {"a = !{ b }", R"(a@0..1 NonAtomic: Identifier("b")@7..8)"},
        {"//! top\n/// first\nab = { b }\n/// between\ncd = _{ d }\n/// last\n",
         R"(ab@18..20 Normal: Identifier("b")@25..26; cd@41..43 Silent: Identifier("d")@49..50)"},
        {"", ""},
        {"//! only\n/// documentation\n", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(read(c.input), c.expected) << c.input;
}

// Chains come out left-nested, the form that the rotater later turns round. The span of a fold
// runs from its first operand to its last, so in a ~ b ~ c the inner sequence is 3..8 and the
// outer 3..12. Sequence binds tighter than choice on either side of the bar.
TEST(ReaderTest, InfixOperatorsFoldLeftWithChoiceBelowSequence) {
    expect_bodies({
        {"a ~ b ~ c",
         R"(Sequence@3..12(Sequence@3..8(Identifier("a")@3..4, Identifier("b")@7..8), Identifier("c")@11..12))"},
        {"a | b | c",
         R"(Choice@3..12(Choice@3..8(Identifier("a")@3..4, Identifier("b")@7..8), Identifier("c")@11..12))"},
        {"a | b ~ c",
         R"(Choice@3..12(Identifier("a")@3..4, Sequence@7..12(Identifier("b")@7..8, Identifier("c")@11..12)))"},
        {"a ~ b | c",
         R"(Choice@3..12(Sequence@3..8(Identifier("a")@3..4, Identifier("b")@7..8), Identifier("c")@11..12))"},
    });
}

// The dropped operator leaves no node and is outside the span: in "| x | y" the choice starts at
// x, offset 5. Inside parentheses the span starts at the opening one again, since the parentheses
// and not the operator widen it.
TEST(ReaderTest, LeadingChoiceOperatorIsDropped) {
    expect_bodies({
        {"| x | y", R"(Choice@5..10(Identifier("x")@5..6, Identifier("y")@9..10))"},
        {"(| x | y)", R"(Choice@3..12(Identifier("x")@6..7, Identifier("y")@10..11))"},
        {"PUSH(| x)", R"(Push@3..11(Identifier("x")@10..11))"},
    });
}

// Postfix operators are applied before prefix ones, so &x* is a predicate over a repetition.
// Several postfix operators wrap from left to right, which makes the + of x+?* the innermost;
// several prefix ones wrap from the primary outwards. A tag leaves no trace in the tree, and the
// span starts after it: in "#t = x" the identifier is at 8.
TEST(ReaderTest, PrefixPostfixParenthesesAndTags) {
    expect_bodies({
        {"&x*", R"(PositivePredicate@3..6(Repeat@4..6(Identifier("x")@4..5)))"},
        {"!x?", R"(NegativePredicate@3..6(Optional@4..6(Identifier("x")@4..5)))"},
        {"!&x", R"(NegativePredicate@3..6(PositivePredicate@4..6(Identifier("x")@5..6)))"},
        {"x+?*", R"(Repeat@3..7(Optional@3..6(RepeatOnce@3..5(Identifier("x")@3..4))))"},
        // The closing parenthesis extends the inner node; the outermost one starts at `(`.
        {"(x)*", R"(Repeat@3..7(Identifier("x")@4..6))"},
        {"((x))", R"(Identifier("x")@3..8)"},
        {"(a ~ b)*",
         R"(Repeat@3..11(Sequence@4..10(Identifier("a")@4..5, Identifier("b")@8..9)))"},
        {"(a ~ b)", R"(Sequence@3..10(Identifier("a")@4..5, Identifier("b")@8..9))"},
        {"!(a)?", R"(NegativePredicate@3..8(Optional@4..8(Identifier("a")@5..7)))"},
        {"#t = x", R"(Identifier("x")@8..9)"},
        {"#t = (a)", R"(Identifier("a")@8..11)"},
        {"#t = !a", R"(NegativePredicate@8..10(Identifier("a")@9..10))"},
        {"PUSH(a ~ b)",
         R"(Push@3..13(Sequence@8..13(Identifier("a")@8..9, Identifier("b")@12..13)))"},
        {"PUSH ( a )*", R"(Repeat@3..14(Push@3..11(Identifier("a")@10..11)))"},
    });
}

// Counts are kept as written, even with a maximum below the minimum, which the unroller settles
// later. The largest exact count taken is 1024, yet {4294967295,2} is accepted, because with a
// maximum present that is the number that limits the copies. Leading zeros do not change the base:
// 007 is seven.
TEST(ReaderTest, RepetitionCounts) {
    expect_bodies({
        {"x{0,}", R"(RepeatMin@3..8(Identifier("x")@3..4, 0))"},
        {"x{5,2}", R"(RepeatMinMax@3..9(Identifier("x")@3..4, 5, 2))"},
        {"x{0,1}", R"(RepeatMinMax@3..9(Identifier("x")@3..4, 0, 1))"},
        {"x{ 2 , 3 }", R"(RepeatMinMax@3..13(Identifier("x")@3..4, 2, 3))"},
        {"x{,3}", R"(RepeatMax@3..8(Identifier("x")@3..4, 3))"},
        {"x{007}", R"(RepeatExact@3..9(Identifier("x")@3..4, 7))"},
        {"x{1024}", R"(RepeatExact@3..10(Identifier("x")@3..4, 1024))"},
        {"x{4294967295,2}", R"(RepeatMinMax@3..18(Identifier("x")@3..4, 4294967295, 2))"},
        {"x{2}{3,}",
         R"(RepeatMin@3..11(RepeatExact@3..7(Identifier("x")@3..4, 2), 3))"},
    });
}

// A missing start is read as 0, but a missing end stays None, because no number could stand for it
// without being mistaken for a written one. Both ends span the full signed 32-bit range. Without
// brackets PEEK is an ordinary identifier.
TEST(ReaderTest, PeekSlices) {
    expect_bodies({
        {"PEEK[..]", R"(PeekSlice(0, None)@3..11)"},
        {"PEEK[-1..]", R"(PeekSlice(-1, None)@3..13)"},
        {"PEEK[..2]", R"(PeekSlice(0, 2)@3..12)"},
        {"PEEK[1..-1]", R"(PeekSlice(1, -1)@3..14)"},
        {"PEEK [ 1 .. 2 ]", R"(PeekSlice(1, 2)@3..18)"},
        {"PEEK[-05..007]", R"(PeekSlice(-5, 7)@3..17)"},
        {"PEEK[-2147483648..2147483647]", R"(PeekSlice(-2147483648, 2147483647)@3..32)"},
        {"PEEK", R"(Identifier("PEEK")@3..7)"},
    });
}

// The payload is the decoded text while the span still measures the source: the first literal
// takes 14 bytes with its quotes and holds five characters. Letter case survives in insensitive
// literals, and a comment between the ^ and the quote widens the span without entering the
// payload.
TEST(ReaderTest, LiteralsAreDecoded) {
    expect_bodies({
        {R"("a\"b\n\u{41}")", R"(Literal("a\"b\nA")@3..17)"},
        {R"("")", R"(Literal("")@3..5)"},
        {R"("\x41\u{e9}\\")", R"(Literal("Aé\\")@3..17)"},
        {"\"two\nlines\"", R"(Literal("two\nlines")@3..14)"},
        {R"(^"Ab")", R"(InsensitiveLiteral("Ab")@3..8)"},
        {R"(^ /* c */ "Ab")", R"(InsensitiveLiteral("Ab")@3..17)"},
        {R"('\x41'..'\u{5A}')", R"(Range("A", "Z")@3..19)"},
        {"'a' .. 'z'", R"(Range("a", "z")@3..13)"},
        {R"('''..'\'')", R"(Range("'", "'")@3..12)"},
    });
}

// The span points at the number at fault and not at the whole repetition: in x{3,0} it is the 0 at
// 7..8. A sign belongs to the number, so the end of PEEK[..-2147483649] starts at its minus. Zero
// is refused as an exact count or a maximum, but is accepted as a minimum.
TEST(ReaderTest, RefusalsAreLocatedAtTheOffendingText) {
    expect_bodies({
        {"x{0}", "cannot repeat 0 times@5..6"},
        {"x{,0}", "cannot repeat 0 times@6..7"},
        {"x{3,0}", "cannot repeat 0 times@7..8"},
        {"x{4294967296}", "number cannot overflow u32@5..15"},
        {"x{,4294967296}", "number cannot overflow u32@6..16"},
        {"x{4294967296,}", "number cannot overflow u32@5..15"},
        {"x{1,99999999999}", "number cannot overflow u32@7..18"},
        {R"(PUSH_LITERAL("a"))", "PUSH_LITERAL requires feature grammar-extras@3..20"},
        {"PEEK[2147483648..]", "number cannot overflow i32@8..18"},
        {"PEEK[..-2147483649]", "number cannot overflow i32@10..21"},
    });
}

// Two limits apply: 1024 for one count, located at the number, and 100000 for the copies that all
// counts make together, located at the repetition. A number too large for 32 bits is reported
// before the count limit is considered. Nested, 200 and 1000 multiply to 200000 and are refused;
// side by side, the counts in the last row add up and pass. Eighteen + operators double up to
// 2^18, or 262144.
TEST(ReaderTest, RepetitionsUnrollWithinBounds) {
    const std::string too_many = "repetitions unroll into more than 100000 copied expressions";
    expect_bodies({
        {"x{4294967295}", "cannot repeat more than 1024 times@5..15"},
        {"x{1025}", "cannot repeat more than 1024 times@5..9"},
        {"x{1025,}", "cannot repeat more than 1024 times@5..9"},
        {"x{,1025}", "cannot repeat more than 1024 times@6..10"},
        {"x{1,1025}", "cannot repeat more than 1024 times@7..11"},
        {"x{4294967296,1025}", "number cannot overflow u32@5..15"},
        // Nested counts multiply: 1000 copies of a chain of 200 items.
        {"(x{200}){1000}", too_many + "@3..17"},
        // Every `+` doubles what it holds.
        {"x++++++++++++++++++", too_many + "@3..22"},
        {"x{1000} ~ (y ~ z){1000}", R"(Sequence@3..26(RepeatExact@3..10(Identifier("x")@3..4, 1000), RepeatExact@13..26(Sequence@14..20(Identifier("y")@14..15, Identifier("z")@18..19), 1000)))"},
    });
    // The bound holds for the whole grammar: the rule that takes it past is refused.
    std::string grammar;
    // A rule of this grammar asks for about 2000 copies, far below the limit, but sixty of them
    // need about 120000. A count restarted for each rule would let the grammar through.
    for (int i = 0; i < 60; ++i) {
        grammar += 'r';
        grammar += std::to_string(i);
        grammar += " = { x{1000} ~ y{1000} }\n";
    }
    const std::string message = read(grammar);
    // Compares just the beginning of the message, since the offsets after it depend on which rule
    // crosses the limit and so on exactly how the copies are counted.
    EXPECT_EQ(message.substr(0, too_many.size()), too_many) << message;
}

// The reader stops at its first refusal, in the order in which the text is read. Within braces the
// minimum comes before the maximum, an operand comes before the operators after it, and an inner
// repetition before the one around it. So in (x{0}){99999999999} the zero is reported and the
// overflow never is.
TEST(ReaderTest, TheFirstRefusalInTextOrderWins) {
    expect_bodies({
        {"x{99999999999,0}", "number cannot overflow u32@5..16"},
        {"x{0}{0}", "cannot repeat 0 times@5..6"},
        {"x{2}{0}{99999999999}", "cannot repeat 0 times@8..9"},
        {R"(x{0} ~ PUSH_LITERAL("a"))", "cannot repeat 0 times@5..6"},
        {R"(PUSH_LITERAL("a"){0})", "PUSH_LITERAL requires feature grammar-extras@3..20"},
        {"(x{0}){99999999999}", "cannot repeat 0 times@6..7"},
        {R"(a ~ PUSH_LITERAL("b") | x{0})",
         "PUSH_LITERAL requires feature grammar-extras@7..24"},
        {"PUSH(x{0}){,0}", "cannot repeat 0 times@10..11"},
        {"PEEK[9999999999..9999999999]", "number cannot overflow i32@8..18"},
    });
    // Only the first faulty rule is read.
    EXPECT_EQ(read("a = { b }\nc = { x{,0} }\nd = { PUSH_LITERAL(\"a\") }"),
              "cannot repeat 0 times@19..20");
}

TEST(ReaderTest, GrammarTextMustBeUtf8) {
    // Seven bytes precede the 0xFF, which puts it at column 8. The refusal comes from parse,
    // before the reader sees any pair, and the displayed line shows the replacement character
    // where the bad byte was.
    const std::string text = "a = { \"\xFF\" }";
    auto parsed = parser::parse(Rule::grammar_rules, text);
    ASSERT_TRUE(parsed.is_err());
    EXPECT_EQ(parsed.error().format(),
              " --> 1:8\n  |\n1 | a = { \"\uFFFD\" }\n  |        ^---\n  |\n"
              "  = grammar text is not valid UTF-8");
    // A truncated character at the very end.
    EXPECT_EQ(parser::parse(Rule::grammar_rules, "a = { \"\xC3").error().start(),
              (torv::LineCol{1, 8}));
}

// The syntax accepts these escapes, as pairs_of would otherwise throw; it is the decoding that
// fails, because surrogates and values above 10FFFF are no characters. This ends in a panic and
// not in an Errors value, so callers get nothing to print or collect.
TEST(ReaderTest, UndecodableLiteralsFailTheDerive) {
    EXPECT_PANIC(body(R"("\u{D800}")"), "incorrect string literal");
    EXPECT_PANIC(body(R"("\u{110000}")"), "incorrect string literal");
    EXPECT_PANIC(body(R"(^"a\u{DFFF}")"), "incorrect string literal");
    EXPECT_PANIC(body(R"('a'..'\u{D800}')"), "incorrect char literal");
    // Read while the term is read, so it comes before an earlier term's refusal.
    EXPECT_PANIC(body(R"(x{0} ~ "\u{D800}")"), "incorrect string literal");
}

TEST(ReaderTest, PairsOutsideTheTermShapeAreInternalErrors) {
    // No operators are registered, as neither call gets far enough to fold an expression. An empty
    // grammar yields the end-of-input pair, which is no part of a term.
    const parser::MetaPratt pratt;
    EXPECT_PANIC((void)parser::unaries(pairs_of(Rule::grammar_rules, ""), pratt),
                 "internal error: entered unreachable code: other rule: EOI");
    // A node tag with nothing after it.
    EXPECT_PANIC((void)parser::unaries(pairs_of(Rule::node_tag, "#t ="), pratt),
                 "internal error: entered unreachable code");
}

// `count` copies of `item` joined by `separator`.
std::string repeated(std::string_view item, std::string_view separator, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) out += separator;
        out += item;
    }
    return out;
}

// Takes final offsets, so callers add the shift of 3 themselves. The limit in the message comes
// from the constant, which keeps these expectations right when it is changed.
std::string too_deep_at(std::string_view what, std::size_t start, std::size_t end) {
    return std::string(what) + " nested deeper than " + std::to_string(MAX_EXPRESSION_DEPTH) +
           " levels@" + std::to_string(start) + ".." + std::to_string(end);
}

// The kind and span of the body of `r={` + text + `}` (offsets shifted by 3), or the reader's
// error; the tree is not written out.
std::string body_top(std::string_view text) {
    auto rules = parser::consume_rules_with_spans(
        pairs_of(Rule::grammar_rules, "r={" + std::string(text) + "}"));
    if (rules.is_err()) return error_text(rules.error());
    const ParserNode& node = rules.value().front().node;
    // The kind name and the span come from the root alone. Writing a left-nested chain of 100000
    // items with append_node would nest a call for each of them.
    return std::visit([](const auto& kind) { return std::string(kind.kind_name); }, node.expr) +
           span_text(node.span);
}

// The depth limit must not count the left nesting of a chain, or long lists of alternatives would
// be refused.
TEST(ReaderTest, FlatChainsOfAnyLengthAreRead) {
    const std::size_t items = 100000;
    // Each item takes 4 bytes with its separator and the last has none, so the text is 4 * items -
    // 3 bytes long and starts at 3.
    EXPECT_EQ(body_top(repeated("a", " ~ ", items)), "Sequence@3.." + std::to_string(3 + 4 * items - 3));
    EXPECT_EQ(body_top(repeated("a", " | ", items)), "Choice@3.." + std::to_string(3 + 4 * items - 3));
    // A parenthesized chain of the same kind continues the chain around it.
    EXPECT_EQ(body_top(repeated("(" + repeated("a", "|", 1000) + ")", " | ", 100)).substr(0, 7), "Choice@");
    // The parenthesized sequences are right operands of a sequence, so this covers continuation on
    // that side too.
    EXPECT_EQ(body_top("x ~ " + repeated("(a ~ b)", " ~ ", 20000)).substr(0, 9), "Sequence@");
}

TEST(ReaderTest, NestingDeeperThanTheLimitIsRefused) {
    const std::size_t limit = MAX_EXPRESSION_DEPTH;
    // Prefix operators: the one `limit` places in from the primary crosses the limit.
    const std::size_t prefixes = 100000;
    // The primary is one level and each operator adds one, so the operator number limit, counted
    // outwards from a, is the first to exceed it. Its offset is 3 + prefixes - limit, and its span
    // reaches to the end of the operand.
    EXPECT_EQ(body(std::string(prefixes, '!') + "a"),
              too_deep_at("predicate", 3 + prefixes - limit, 3 + prefixes + 1));
    // The ? already makes the operand two levels deep, so one operator fewer is enough and the
    // span starts one byte later.
    EXPECT_EQ(body(std::string(prefixes, '&') + "a?"),
              too_deep_at("predicate", 3 + prefixes - (limit - 1), 3 + prefixes + 2));

    // Postfix operators: the limit-th one crosses it.
    EXPECT_EQ(body("a" + std::string(100000, '?')), too_deep_at("optional expression", 3, 3 + limit + 1));
    EXPECT_EQ(body("a" + std::string(100000, '*')), too_deep_at("repetition", 3, 3 + limit + 1));
    // Each {2} is three bytes, so the span of the operator that crosses the limit ends after 1 + 3
    // * limit bytes of text.
    EXPECT_EQ(body("a" + repeated("{2}", "", 100000)), too_deep_at("repetition", 3, 3 + 1 + 3 * limit));

    // A chain is one level above its deepest item.
    const std::string deepest_item = std::string(limit - 2, '!') + "b";
    // The item has limit - 2 operators and an identifier, making limit - 1 levels; the chain
    // around it adds one and just fits.
    EXPECT_EQ(body_top("a ~ " + deepest_item + " ~ c").substr(0, 9), "Sequence@");
    // One more operator takes the chain over. The span ends with the deep item and leaves out "~
    // c", because the refusal comes at the fold that first holds this item.
    EXPECT_EQ(body("a ~ !" + deepest_item + " ~ c"), too_deep_at("sequence", 3, 3 + 5 + limit - 1));
    // A sequence inside a choice is a chain of another kind, so it adds a level of its own: the
    // inner sequence reaches the limit and the choice around it exceeds it, with or without
    // parentheses.
    EXPECT_EQ(body("a | (c ~ " + deepest_item + ")"), too_deep_at("choice", 3, 3 + 9 + limit - 1 + 1));
    EXPECT_EQ(body("a | c ~ " + deepest_item), too_deep_at("choice", 3, 3 + 8 + limit - 1));
    EXPECT_EQ(body_top("PUSH(" + deepest_item + ")"), "Push@3.." + std::to_string(3 + 5 + limit - 1));
    EXPECT_EQ(body("PUSH(!" + deepest_item + ")"), too_deep_at("PUSH", 3, 3 + 6 + limit - 1));
}

TEST(ReaderTest, NestingAsDeepAsTheGrammarAllowsIsRead) {
    // The parser of the grammar text has its own nesting limit. At this depth the tree has one
    // level per parenthesis and one for a, so the reader's limit must not be the lower one, or
    // text that parses would be refused here.
    const std::size_t levels = torv_meta::parser::grammar::max_nesting_depth - 1;
    const std::string closing(levels, ')');
    const std::string predicates = body(repeated("!(", "", levels) + "a" + closing);
    // The span covers the two opening bytes and the closing one of each level, plus the a.
    EXPECT_TRUE(predicates.starts_with("NegativePredicate@3.." + std::to_string(3 + 3 * levels + 1) + "("))
        << predicates.substr(0, 40);
    const std::string pushes = body(repeated("PUSH(", "", levels) + "a" + closing);
    // A Push ends where its content ends, without the closing parenthesis, so five bytes are
    // counted per level and none for the closing ones.
    EXPECT_TRUE(pushes.starts_with("Push@3.." + std::to_string(3 + 5 * levels + 1) + "("))
        << pushes.substr(0, 40);
}

TEST(ReaderTest, ExpressionsAndTermsReadDirectly) {
    // Choice is registered before sequence, the order that goes with sequences being operands of
    // choices. A caller of consume_expr has to supply this table itself.
    const parser::MetaPratt pratt =
        parser::MetaPratt()
            .op(torv::Op<Rule>::infix(Rule::choice_operator, torv::Associativity::Left))
            .op(torv::Op<Rule>::infix(Rule::sequence_operator, torv::Associativity::Left));
    auto expression = pairs_of(Rule::expression, "| a ~ b").next();
    ASSERT_TRUE(expression);
    // Takes the pairs inside the expression and not the expression pair; unaries below likewise
    // wants the inside of a term. The offsets are those of the bare text, as no rule head
    // surrounds it.
    auto node = parser::consume_expr(expression->into_inner(), pratt);
    ASSERT_TRUE(node.is_ok());
    EXPECT_EQ(node_text(node.value()),
              R"(Sequence@2..7(Identifier("a")@2..3, Identifier("b")@6..7))");

    auto term = pairs_of(Rule::term, "#t = !x*").next();
    ASSERT_TRUE(term);
    auto unary = parser::unaries(term->into_inner(), pratt);
    ASSERT_TRUE(unary.is_ok());
    EXPECT_EQ(node_text(unary.value()),
              R"(NegativePredicate@5..8(Repeat@6..8(Identifier("x")@6..7)))");
}

TEST(ReaderTest, NodeTags) {
    auto tagged = pairs_of(Rule::term, "#tag = x").next()->into_inner();
    // The call advances the pairs it is given: it takes the tag and the pair after it, which
    // leaves nothing for the check at the end of this block.
    const parser::TaggedPair with_tag = parser::get_node_tag(tagged);
    EXPECT_EQ(with_tag.pair.as_rule(), Rule::identifier);
    ASSERT_TRUE(with_tag.tag);
    EXPECT_EQ(with_tag.tag->name, "tag");
    // The name comes without its #, while the position is that of the # itself.
    EXPECT_EQ(with_tag.tag->pos.pos(), 0u);
    EXPECT_FALSE(tagged.next());

    auto plain = pairs_of(Rule::term, "!x").next()->into_inner();
    // Without a tag the first pair is still taken and returned, so the caller has to start from
    // the returned pair and then go on with the rest, here the identifier.
    const parser::TaggedPair without_tag = parser::get_node_tag(plain);
    EXPECT_EQ(without_tag.pair.as_rule(), Rule::negative_predicate_operator);
    EXPECT_FALSE(without_tag.tag);
    EXPECT_EQ(plain.next()->as_rule(), Rule::identifier);
}

TEST(UnescapeTest, Escapes) {
    const std::vector<std::pair<std::string_view, std::optional<std::string>>> cases = {
        {"plain é", "plain é"},
        {R"(\"\'\\\n\r\t)", "\"'\\\n\r\t"},
        {R"(a\0b)", std::string("a\0b", 3)},
        {R"(\x41\x7a\xff)", "Az\xC3\xBF"},
        {R"(\x+F)", "\x0F"},
        {R"(\u{41}\u{e9}\u{1F600}\u{10FFFF})", "A\xC3\xA9\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
        {R"(\u{+41})", "A"},
        {R"(\u{000041})", "A"},
        {R"(\u{110000})", std::nullopt},
        {R"(\u{D800})", std::nullopt},
        {R"(\u{DFFF})", std::nullopt},
        {R"(\u{4})", std::nullopt},
        {R"(\u{1234567})", std::nullopt},
        {R"(\u{+})", std::nullopt},
        {R"(\u{g1})", std::nullopt},
        {R"(\u{41)", std::nullopt},
        {R"(\u41})", std::nullopt},
        {R"(\u)", std::nullopt},
        {R"(\x4)", std::nullopt},
        {R"(\xg1)", std::nullopt},
        {"\\x\xC3\xA9", std::nullopt},
        {R"(\q)", std::nullopt},
        {"ok\\", std::nullopt},
        {R"(good\u{41}\q)", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parser::unescape(text), expected) << text;
}

TEST(ReaderTreeTest, DeepCopyAndPreOrderWalk) {
    auto rules = parser::consume_rules_with_spans(
        pairs_of(Rule::grammar_rules, R"(r = { (a | "b") ~ !c{2} })"));
    ASSERT_TRUE(rules.is_ok());
    // Refers into the list of rules, which has to stay alive and unmoved while the node is
    // compared and walked.
    const ParserNode& original = rules.value().front().node;
    ParserNode copy = original.clone();
    EXPECT_EQ(node_text(copy), node_text(original));
    // The copy owns its own children and strings.
    std::get<tree::Sequence<ParserNode>>(copy.expr).rhs = tree::box<ParserNode>(
        ParserNode{tree::Identifier{"z"}, copy.span});
    // The right child of the copy was replaced just before; had the clone shared its children, the
    // original would show the new identifier too and the texts would still agree.
    EXPECT_NE(node_text(copy), node_text(original));

    // A parent comes before its children and the left child before the right. Nodes for which the
    // function returns nothing are left out of the result, which is why "b" is missing from the
    // list. The choice appears with its parentheses because its span includes them.
    const std::vector<std::string> visited =
        original.filter_map_top_down([](const ParserNode& node) -> std::optional<std::string> {
            if (std::holds_alternative<tree::Literal>(node.expr)) return std::nullopt;
            return std::string(node.span.as_str());
        });
    EXPECT_EQ(visited, (std::vector<std::string>{R"((a | "b") ~ !c{2})", R"((a | "b"))", "a",
                                                  "!c{2}", "c{2}", "c"}));
}

TEST(ConvertTest, RulesLoseSpansAndKeepTheirShape) {
    const auto convert = [](std::string_view grammar) {
        auto rules = parser::consume_rules_with_spans(pairs_of(Rule::grammar_rules, grammar));
        if (rules.is_err()) return error_text(rules.error());
        std::string out;
        // Iterates by non-const reference because convert_rule takes the rule by move and empties
        // the one in the list.
        for (ParserRule& rule : rules.value()) {
            const torv_meta::ast::Rule converted = parser::convert_rule(std::move(rule));
            out += converted.name + " " + type_name(converted.rule_type) + ": " +
                   converted.expr.to_string() + ";";
        }
        return out;
    };
    // Conversion changes no structure: sequences and choices stay left-nested and counts such as
    // {5,2} stay as written, since rotating and unrolling belong to the optimizer. Tags and
    // parentheses are already gone when it starts.
    EXPECT_EQ(convert(R"(a = _{ PUSH("x") })"), R"(a Silent: Push(Literal("x"));)");
    EXPECT_EQ(convert("b = { x{5,2} | #t = (a) | d }"),
              R"(b Normal: Choice(Choice(RepeatMinMax(Identifier("x"), 5, 2), Identifier("a")), Identifier("d"));)");
    EXPECT_EQ(convert(R"(c = @{ &^"i" ~ !'a'..'b'? ~ PEEK[1..] ~ x* ~ x+ ~ x{1} ~ x{2,} ~ x{,3} })"),
              R"(c Atomic: Sequence(Sequence(Sequence(Sequence(Sequence(Sequence(Sequence()"
              R"(PositivePredicate(InsensitiveLiteral("i")), NegativePredicate(Optional(Range("a", "b")))), )"
              R"(PeekSlice(1, None)), Repeat(Identifier("x"))), RepeatOnce(Identifier("x"))), )"
              R"(RepeatExact(Identifier("x"), 1)), RepeatMin(Identifier("x"), 2)), RepeatMax(Identifier("x"), 3));)");
    EXPECT_EQ(convert(""), "");

    auto rules = parser::consume_rules_with_spans(pairs_of(Rule::grammar_rules, "a = { PUSH(b) }"));
    ASSERT_TRUE(rules.is_ok());
    const torv_meta::ast::Expr pushed = parser::convert_node(std::move(rules.value().front().node));
    // Fixes the place of Push among the alternatives of the kind, so inserting or reordering
    // alternatives before it fails here even where the printed trees stay the same.
    EXPECT_EQ(pushed.kind().index(), 17u);
}

}  // namespace
