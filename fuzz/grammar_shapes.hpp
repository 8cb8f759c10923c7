#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <torv_generator/generator.hpp>

#include "derive_item.hpp"

// Fuzz bytes read as the derive input of a grammar: a few bytes choose the shape of the item,
// the rest are decisions that build a grammar text. Every byte string is some grammar, and most
// of them pass the grammar checks: the bodies of repetitions and the alternatives before the
// last are made of items that consume input, rules refer only to later rules unless the grammar
// asks for cycles, and rule names are plain unless it asks for odd ones. Hostile shapes cost
// one decision each: nesting thousands deep, repetitions nested in one another, long chains,
// huge counts, every built-in rule, the stack operations.
namespace grammar_shapes {

// The decisions, read off the front of the bytes; past their end every decision is 0, which
// always ends the grammar.
class Decisions {
public:
    Decisions(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    // A number below `bound`.
    std::size_t take(std::size_t bound) {
        if (size_ == 0) return 0;
        --size_;
        return *data_++ % bound;
    }
    bool flag() { return take(2) == 1; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

struct DeriveShape {
    derive_item::ItemShape item;
    std::string grammar;
};

namespace detail {

inline constexpr std::array<std::string_view, 25> literals = {
    "a", "b", "ab", "x", "abc", " ", "", "\\n", "\\r\\n", "\\\"", "\\\\", "\\t", "\\0", "\\'",
    "\\x41", "\\x7f", "\\u{e9}", "\\u{1F600}", "\\u{10FFFF}", "é", "日本", "{", "}\\\"#", "/*", "//",
};

inline constexpr std::array<std::array<std::string_view, 2>, 13> ranges = {{
    {"a", "z"}, {"0", "9"}, {"A", "F"}, {"\\x00", "\\x7f"}, {"\\'", "\\'"}, {"\\u{0}", "\\u{10FFFF}"},
    {"z", "a"}, {"é", "ü"}, {"\\\\", "\\\\"}, {"\"", "\""}, {"\\u{D7FF}", "\\u{E000}"}, {"\\n", "\\r"},
    {"日", "本"},
}};

// Peek slice bounds; "" is an omitted one.
inline constexpr std::array<std::string_view, 8> bounds = {"", "0", "1", "2", "-1", "-2", "2147483647", "-2147483648"};

// Counts that the grammar checks take come first; the later ones are refused where they stand
// (0 in `{0}` and as a maximum, more than the reader unrolls, more than 32 bits).
inline constexpr std::size_t accepted_counts = 6;
inline constexpr std::array<std::string_view, 10> counts = {
    "1", "2", "3", "1", "5", "1024", "0", "1025", "4294967296", "99999999999999999999",
};

// Names that a rule may have besides its plain one: keywords, names that no raw identifier
// can be, names of built-in rules (some may be defined, some are reserved), the skipped rules.
inline constexpr std::array<std::string_view, 16> odd_names = {
    "type", "match", "r", "self", "Self", "crate", "super", "_x", "ASCII_DIGIT", "NEWLINE",
    "ALPHABETIC", "EOI", "ANY", "PUSHED", "WHITESPACE", "COMMENT",
};

// Built-in rules that consume input whenever they match.
inline bool consumes(std::string_view builtin) {
    return builtin != "SOI" && builtin != "EOI" && !builtin.starts_with("PEEK") && !builtin.starts_with("POP") &&
           builtin != "DROP";
}

// A rule of the grammar being written: its name, and whether its body consumes input whenever
// it matches, so that a repetition may hold a reference to it.
struct RuleName {
    std::string name;
    bool solid;
};

class Writer {
public:
    Writer(Decisions& decisions, std::vector<RuleName> rules, bool cycles, bool decorated)
        : d_(decisions), rules_(std::move(rules)), cycles_(cycles), decorated_(decorated) {}

    // The body of the rule at `index` (past the last for the skipped rules, which refer to
    // none): an expression that consumes input whenever it matches when `solid` is set.
    void body(std::size_t index, bool solid) {
        index_ = index;
        expr(0, solid);
    }

    std::string text;

private:
    static constexpr std::size_t max_depth = 12;
    static constexpr std::size_t kinds = 16;

    void gap() {
        if (!decorated_) {
            text += ' ';
            return;
        }
        switch (d_.take(8)) {
            case 1: text += "\n"; break;
            case 2: text += " /* c /* d */ */ "; break;
            case 3: text += " // c\n"; break;
            case 4: text += "\r\n\t"; break;
            case 5: break;
            default: text += ' '; break;
        }
    }

    void literal(bool solid) {
        std::size_t i = d_.take(literals.size());
        if (solid && literals[i].empty()) i = 0;
        text += '"';
        text += literals[i];
        text += '"';
    }

    void builtin(bool solid) {
        const auto& builtins = torv_generator::generator::generate_builtin_rules();
        // Two decisions reach every one of them.
        std::size_t i = (d_.take(256) * 256 + d_.take(256)) % builtins.size();
        if (solid && !consumes(builtins[i].name)) i = 0;
        text += builtins[i].name;
    }

    // A reference to a later rule, or to any rule when cycles are allowed; a built-in when
    // there is none that fits.
    void reference(bool solid) {
        std::vector<std::size_t> fitting;
        for (std::size_t i = cycles_ ? 0 : index_ + 1; i < rules_.size(); ++i) {
            if (!solid || rules_[i].solid) fitting.push_back(i);
        }
        if (fitting.empty()) return builtin(solid);
        text += rules_[fitting[d_.take(fitting.size())]].name;
    }

    void count() { text += counts[d_.take(16) == 0 ? d_.take(counts.size()) : d_.take(accepted_counts)]; }

    void peek_slice() {
        text += "PEEK[";
        text += bounds[d_.take(bounds.size())];
        text += "..";
        text += bounds[d_.take(bounds.size())];
        text += "]";
    }

    void in_parens(std::size_t depth, bool solid) {
        text += "(";
        expr(depth + 1, solid);
        text += ")";
    }

    void postfix(std::size_t depth, bool solid) {
        std::size_t op = d_.take(7);
        // `?`, `*` and `{,n}` may match nothing.
        if (solid && (op == 0 || op == 1 || op == 5)) op = 2;
        // `*`, `+` and `{n,}` need a body that consumes input.
        in_parens(depth, solid || op == 1 || op == 2 || op == 4);
        switch (op) {
            case 0: text += "?"; return;
            case 1: text += "*"; return;
            case 2: text += "+"; return;
            case 3:
                text += "{";
                count();
                text += "}";
                return;
            case 4:
                text += "{";
                count();
                text += ",}";
                return;
            case 5:
                text += "{,";
                count();
                text += "}";
                return;
            default:
                text += "{";
                count();
                text += ",";
                gap();
                count();
                text += "}";
                return;
        }
    }

    // `count` items joined by `op`, in parentheses below the top: every alternative of a
    // choice but the last must be able to fail, and one item that consumes input makes a
    // sequence consume.
    void chain(std::size_t depth, bool solid, std::size_t count, std::string_view op) {
        const bool choice = op == "|";
        if (depth > 0) text += "(";
        if (choice && d_.take(4) == 0) text += "| ";
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0) {
                gap();
                text += op;
                gap();
            }
            expr(depth + 1, choice ? (solid || i + 1 < count) : (solid && i == 0));
        }
        if (depth > 0) text += ")";
    }

    // One decision for a shape that plain decisions would take thousands of to build.
    void hostile(std::size_t depth, bool solid) {
        const std::size_t shape = d_.take(8);
        // Sizes up to thousands, spread evenly over their magnitudes so that most stay cheap.
        const std::size_t size = (std::size_t{1} << d_.take(13)) + d_.take(256);
        text += "(";
        switch (shape) {
            case 0:  // deep parentheses
                text.append(size, '(');
                literal(true);
                text.append(size, ')');
                break;
            case 1:  // repetitions nested in one another, each doubling its code in a non-atomic rule
                for (std::size_t i = 0; i < size % 40; ++i) text += "(\"a\" ~ ";
                literal(true);
                for (std::size_t i = 0; i < size % 40; ++i) text += ")*";
                break;
            case 2:  // a long chain
                for (std::size_t i = 0; i < size; ++i) {
                    if (i > 0) text += d_.flag() ? " | " : " ~ ";
                    literal(true);
                }
                break;
            case 3:  // a huge count
                in_parens(depth, true);
                text += "{";
                text += counts[d_.take(counts.size())];
                text += d_.flag() ? ",}" : "}";
                break;
            case 4:  // the stack
                text += "PUSH(";
                expr(depth + 1, true);
                text += ") ~ (PEEK | POP | PEEK_ALL | POP_ALL | ";
                peek_slice();
                text += " ~ DROP)";
                break;
            case 5:  // deep predicates
                for (std::size_t i = 0; i < size; ++i) text += d_.flag() ? "!" : "&";
                literal(true);
                if (solid) text += " ~ ANY";
                break;
            case 6:  // a deeply nested comment, and a string of many escapes
                for (std::size_t i = 0; i <= size; ++i) text += "/*";
                for (std::size_t i = 0; i <= size; ++i) text += "*/";
                text += " \"";
                for (std::size_t i = 0; i < size; ++i) text += "\\n";
                text += "x\"";
                break;
            default:  // pushes and one-or-more repetitions nested deep
                for (std::size_t i = 0; i < size; ++i) text += d_.flag() ? "PUSH(" : "(";
                literal(true);
                for (std::size_t i = 0; i < size; ++i) text += ")+";
                break;
        }
        text += ")";
    }

    // What the grammar checks refuse inside an expression, and the rule reader's own refusals.
    void refused() {
        static constexpr std::array<std::string_view, 4> texts = {
            "PUSH_LITERAL(\"a\")", "\"\\u{D800}\"", "'\\u{110000}'..'a'", "^\"\\u{DFFF}\"",
        };
        text += texts[d_.take(texts.size())];
    }

    void expr(std::size_t depth, bool solid) {
        std::size_t kind = d_.take(kinds);
        // Deep down, a leaf instead of anything that nests.
        if (depth >= max_depth && kind > 4) kind = 0;
        switch (kind) {
            case 0: return literal(solid);
            case 1:
                text += "^";
                return literal(solid);
            case 2: {
                const auto& range = ranges[d_.take(ranges.size())];
                text += "'" + std::string(range[0]) + "'..'" + std::string(range[1]) + "'";
                return;
            }
            case 3: return reference(solid);
            case 4: return builtin(solid);
            case 5:
                // A slice may match nothing.
                if (solid) return literal(true);
                return peek_slice();
            case 6:
                text += "PUSH(";
                expr(depth + 1, solid);
                text += ")";
                return;
            case 7:
                // A lookahead consumes nothing.
                if (solid) return chain(depth, true, 2, "~");
                text += d_.flag() ? "&" : "!";
                return expr(depth + 1, false);
            case 8:
            case 9: return postfix(depth, solid);
            case 10: return chain(depth, solid, 2 + d_.take(6), "~");
            case 11: return chain(depth, solid, 2 + d_.take(6), "|");
            case 12: return in_parens(depth, solid);
            case 13:
                text += "#t = ";
                return expr(depth + 1, solid);
            case 14:
                if (d_.take(8) == 0) return refused();
                return chain(depth, solid, 2, "~");
            default: return hostile(depth, solid);
        }
    }

    Decisions& d_;
    std::vector<RuleName> rules_;
    bool cycles_;
    bool decorated_;
    std::size_t index_ = 0;
};

}  // namespace detail

inline DeriveShape decode(const std::uint8_t* data, std::size_t size) {
    Decisions d(data, size);
    DeriveShape shape;
    const std::size_t item = d.take(256);
    shape.item.name = static_cast<std::uint8_t>(item % 3);
    shape.item.generics = (item & 4) != 0;
    shape.item.non_exhaustive = (item & 8) != 0;
    shape.item.kind = static_cast<std::uint8_t>((item >> 4) % 3);
    shape.item.doc = (item & 64) != 0;
    shape.item.include_grammar = (item & 128) == 0;
    const std::size_t split = d.take(256);

    const std::size_t header = d.take(256);
    const std::size_t rule_count = 1 + (header & 7);
    const bool cycles = (header & 8) != 0;
    const bool whitespace = (header & 16) != 0;
    const bool comment = (header & 32) != 0;
    const bool odd_names = (header & 64) != 0;
    const bool decorated = (header & 128) != 0;

    std::vector<detail::RuleName> rules;
    for (std::size_t i = 0; i < rule_count; ++i) {
        const std::size_t odd = odd_names ? d.take(2 * detail::odd_names.size()) : detail::odd_names.size();
        std::string name = odd < detail::odd_names.size() ? std::string(detail::odd_names[odd]) : "r" + std::to_string(i);
        const bool skipped = name == "WHITESPACE" || name == "COMMENT";
        rules.push_back({std::move(name), skipped || d.flag()});
    }
    detail::Writer writer(d, rules, cycles, decorated);
    std::string& text = writer.text;
    if (decorated && d.flag()) text += "//! A grammar\n//!\n";
    static constexpr std::array<std::string_view, 8> modifiers = {"", "", "", "_", "@", "$", "!", ""};
    const auto rule = [&](const std::string& name, std::size_t index, bool solid) {
        if (decorated && d.flag()) text += "/// " + name + "\n";
        text += name + " = " + std::string(modifiers[d.take(modifiers.size())]) + "{ ";
        writer.body(index, solid);
        text += " }\n";
    };
    for (std::size_t i = 0; i < rule_count; ++i) rule(rules[i].name, i, rules[i].solid);
    if (whitespace) rule("WHITESPACE", rule_count, true);
    if (comment) rule("COMMENT", rule_count, true);
    if (decorated && d.flag()) text += "/// after the last rule\n";
    shape.grammar = std::move(text);
    // A split inside a character would not be text: move it back to the character's start.
    std::size_t at = split % shape.grammar.size();
    while (at > 0 && (static_cast<unsigned char>(shape.grammar[at]) & 0xC0) == 0x80) --at;
    shape.item.split = at;
    return shape;
}

}  // namespace grammar_shapes
