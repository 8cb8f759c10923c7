/*
 * Generates pseudo-random grammar text and JSON of at least a requested size, and reads whole
 * files into strings. Each generating function hands its output string to a new writer, which
 * appends one complete rule or record per call until the size is reached. Each writer starts its
 * own random sequence from the same fixed seed, so equal sizes give equal text. Each draw moves
 * that sequence on, so adding, removing or reordering one changes all the text after it. Nested
 * constructs pass a depth down, and that bounds the recursion.
 */
#include "inputs.hpp"

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>

namespace peer {

namespace {

// splitmix64: the same sequence on every platform, unlike the standard distributions.
class Random {
public:
    std::uint64_t next() {
        // The state moves by a fixed odd step and wraps modulo 2^64, so it takes every 64-bit
        // value before it repeats; the lines below only scramble the copy that is returned.
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // A number in [0, bound).
    std::size_t below(std::size_t bound) { return static_cast<std::size_t>(next() % bound); }
    // True for about one draw in `n`. `n` must not be zero, as `below` divides by its bound.
    bool one_in(std::size_t n) { return below(n) == 0; }
    template <class T, std::size_t N>
    const T& pick(const std::array<T, N>& items) {
        return items[below(N)];
    }

private:
    std::uint64_t state_ = 0x5eed;
};

class GrammarWriter {
public:
    // Keeps a reference, so the string must outlive the writer.
    explicit GrammarWriter(std::string& out) : out_(out) {}

    void grammar_doc() {
        out_ += "//!";
        out_ += random_.one_in(2) ? " " : "  ";
        out_ += random_.pick(doc_texts);
        out_ += random_.one_in(5) ? "\r\n" : "\n";
    }

    void rule(std::size_t index) {
        if (random_.one_in(3)) {
            out_ += random_.one_in(8) ? "////" : "/// ";
            out_ += random_.pick(doc_texts);
            out_ += "\n";
        }
        // These comments end with their own line break; without it, a line comment would swallow
        // the rule's name.
        if (random_.one_in(6)) out_ += random_.pick(top_comments);
        out_ += "rule_";
        out_ += std::to_string(index);
        gap();
        out_ += "=";
        gap();
        // Four of the eight entries are empty, so about half of the rules carry no modifier.
        static constexpr std::array<std::string_view, 8> modifiers = {"", "", "", "_", "@", "$", "!", ""};
        out_ += random_.pick(modifiers);
        gap();
        out_ += "{";
        gap();
        expression(0);
        gap();
        out_ += "}";
        out_ += random_.one_in(4) ? "\r\n" : "\n";
        if (random_.one_in(3)) out_ += "\n";
    }

private:
    // No entry holds a line break, which would end the documentation line and leave the rest as
    // stray text.
    static constexpr std::array<std::string_view, 6> doc_texts = {
        "Matches the input.", "Déjà vu: ünïcödé text in a doc line.", "", "x = { y } is not code here",
        "日本語のドキュメント", "A line with \"quotes\" and \\ backslashes"};
    static constexpr std::array<std::string_view, 4> top_comments = {
        "// a line comment before a rule\n", "/* a block /* nested */ comment */\n",
        "// ünïcödé in a comment ✓\n", "/*\n * spans\n * lines\n */\n"};

    void append(std::string_view before, std::size_t number, std::string_view after) {
        out_ += before;
        out_ += std::to_string(number);
        out_ += after;
    }

    // Whitespace or comments between two tokens, sometimes none.
    void gap() {
        // Of 16 draws, three give nothing, five a special form and eight a single space. Since the
        // result can be empty, callers use it only where punctuation stands on at least one side,
        // so two names never run together. The line comment brings its own line break to keep the
        // next token out of it.
        switch (random_.below(16)) {
            case 0: case 1: case 2: return;
            case 3: out_ += "\n    "; return;
            case 4: out_ += "\t"; return;
            case 5: out_ += " /* c */ "; return;
            case 6: out_ += " // trailing remark\n    "; return;
            case 7: out_ += "\r\n  "; return;
            default: out_ += " "; return;
        }
    }

    void expression(int depth) {
        if (random_.one_in(10)) {
            out_ += "|";
            gap();
        }
        term(depth);
        // Up to five further terms at the top level but at most two inside parentheses, which
        // keeps nested expressions from growing quickly.
        const std::size_t more = random_.below(depth == 0 ? 6 : 3);
        for (std::size_t i = 0; i < more; ++i) {
            gap();
            out_ += random_.one_in(3) ? "|" : "~";
            gap();
            term(depth);
        }
    }

    // Appends the parts in the order the syntax needs: tag, prefix operators, operand, postfix
    // operators.
    void term(int depth) {
        if (random_.one_in(12)) {
            append("#tag_", random_.below(50), "");
            gap();
            out_ += "=";
            gap();
        }
        // The initializer runs once: a quarter of the terms draw a count from 0 to 2, so about one
        // in six gets a prefix.
        for (std::size_t i = random_.below(8) < 2 ? random_.below(3) : 0; i > 0; --i) {
            out_ += random_.one_in(2) ? "!" : "&";
            gap();
        }
        primary(depth);
        for (std::size_t i = random_.below(5) < 2 ? 1 + random_.below(2) : 0; i > 0; --i) {
            gap();
            postfix();
        }
    }

    // The counts are kept sensible: an exact count and a lone maximum start at 1, and in the
    // two-sided form the minimum is 0 to 2 and the maximum 3 to 9, so the minimum is the smaller.
    void postfix() {
        switch (random_.below(10)) {
            case 0: case 1: out_ += "?"; return;
            case 2: case 3: out_ += "*"; return;
            case 4: case 5: out_ += "+"; return;
            case 6: append("{", 1 + random_.below(9), "}"); return;
            case 7: append("{", random_.below(9), ",}"); return;
            case 8: out_ += "{,"; gap(); append("", 1 + random_.below(99), "}"); return;
            default:
                out_ += "{";
                gap();
                out_ += std::to_string(random_.below(3));
                gap();
                out_ += ",";
                gap();
                append("", 3 + random_.below(7), "}");
                return;
        }
    }

    void primary(int depth) {
        const std::size_t kind = random_.below(40);
        // At depth 3 the two recursive branches close. Kinds 0 to 4 then fall through to an
        // identifier and kind 35 to `PUSH_LITERAL`, so the recursion ends.
        if (kind < 5 && depth < 3) {
            out_ += "(";
            gap();
            expression(depth + 1);
            gap();
            out_ += ")";
        } else if (kind < 17) {
            identifier();
        } else if (kind < 28) {
            string();
        } else if (kind < 31) {
            out_ += "^";
            gap();
            string();
        } else if (kind < 35) {
            // Both ends are drawn independently, so a range can also run backwards, as `'z'..'a'`.
            character();
            gap();
            out_ += "..";
            gap();
            character();
        } else if (kind < 36 && depth < 3) {
            out_ += "PUSH";
            gap();
            out_ += "(";
            gap();
            expression(depth + 1);
            gap();
            out_ += ")";
        } else if (kind < 37) {
            out_ += "PUSH_LITERAL(";
            string();
            out_ += ")";
        } else if (kind < 39) {
            static constexpr std::array<std::string_view, 6> slices = {"PEEK[..]",     "PEEK[1..]",  "PEEK[..-1]",
                                                                       "PEEK [ 0 .. 2 ]", "PEEK[-12..3]", "PEEK[-01..]"};
            out_ += random_.pick(slices);
        } else {
            identifier();
        }
    }

    void identifier() {
        static constexpr std::array<std::string_view, 10> builtins = {
            "ANY", "SOI", "EOI", "PEEK_ALL", "POP", "ASCII_DIGIT", "NEWLINE", "WHITESPACE", "_hidden", "PEEK"};
        if (random_.one_in(4)) {
            out_ += random_.pick(builtins);
        } else {
            // The number is drawn without regard to how many rules get written, so a reference may
            // name a rule that the text does not define. The output suits a parser of the syntax,
            // not a check of names.
            append("rule_", random_.below(100000), "");
        }
    }

    void string() {
        static constexpr std::array<std::string_view, 16> pieces = {
            "keyword", "a", "if", " ", "é", "日本", "😀", "\\n", "\\\"", "\\\\", "\\t", "\\x41", "\\u{1F600}",
            "\\u{e9}", "\\r\\0\\'", "multi\nline"};
        out_ += "\"";
        // Quotes and backslashes occur only as escapes in the pieces, so none of them can end the
        // string early. Zero pieces give an empty string.
        for (std::size_t i = random_.below(5); i > 0; --i) out_ += random_.pick(pieces);
        out_ += "\"";
    }

    void character() {
        static constexpr std::array<std::string_view, 9> characters = {"'a'", "'z'", "'0'",      "'\\n'", "'\\''",
                                                                       "'''", "'é'", "'\\u{41}'", "'\\x7f'"};
        out_ += random_.pick(characters);
    }

    std::string& out_;
    Random random_;
};

class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : out_(out) {}

    void record(std::size_t id, int depth, bool indented) {
        // At depth 0 the members of an indented record start on new lines with 4 spaces and its
        // closing brace gets 2, in line with the opening brace. Each level adds 2 to both.
        std::string pad = indented ? std::string(static_cast<std::size_t>(2 * depth + 4), ' ') : " ";
        if (indented) pad.insert(0, 1, '\n');
        out_ += "{";
        out_ += pad;
        out_ += "\"id\": ";
        out_ += std::to_string(id);
        out_ += ",";
        out_ += pad;
        out_ += "\"name\": ";
        string();
        out_ += ",";
        out_ += pad;
        out_ += "\"price\": ";
        number();
        out_ += ",";
        out_ += pad;
        out_ += "\"tags\": [";
        for (std::size_t i = random_.below(5); i > 0; --i) {
            string();
            // The loop counts down, so `i == 1` is the last element and gets no comma.
            if (i > 1) out_ += ", ";
        }
        out_ += "],";
        out_ += pad;
        out_ += "\"active\": ";
        out_ += random_.one_in(2) ? "true" : "false";
        out_ += ",";
        out_ += pad;
        out_ += "\"parent\": null,";
        out_ += pad;
        out_ += "\"point\": {\"x\":";
        number();
        out_ += ",\"y\":";
        number();
        out_ += ",\"z\":[";
        number();
        out_ += ",";
        number();
        out_ += "]},";
        out_ += pad;
        out_ += "\"children\": [";
        if (depth < 2) {
            for (std::size_t i = random_.below(3); i > 0; --i) {
                out_ += pad;
                // Child ids append a digit: record 7 with two children writes 72, then 71. They
                // are not unique, as a top-level record can also be 72.
                record(id * 10 + i, depth + 1, indented);
                if (i > 1) out_ += ",";
            }
        }
        out_ += "]";
        if (indented) {
            out_ += "\n";
            out_.append(static_cast<std::size_t>(2 * depth + 2), ' ');
        }
        out_ += "}";
    }

private:
    void string() {
        // The surrogate pair is a single piece, so its halves are never separated.
        static constexpr std::array<std::string_view, 16> pieces = {
            "widget", "Gadget", " ", "-", "é", "日本語", "😀", "\\n", "\\\"", "\\\\", "\\/", "\\t", "\\u00e9",
            "\\ud83d\\ude00", "\\b\\f\\r", "Lorem ipsum dolor sit amet"};
        out_ += "\"";
        for (std::size_t i = random_.below(6); i > 0; --i) out_ += random_.pick(pieces);
        out_ += "\"";
    }

    void number() {
        static constexpr std::array<std::string_view, 6> exponents = {"e10", "E-7", "e+3", "E2", "e-308", "E+0"};
        if (random_.one_in(4)) out_ += "-";
        // Each form is a valid JSON number: `std::to_string` writes no leading zeros, and a digit
        // follows each point.
        switch (random_.below(5)) {
            case 0: out_ += "0"; break;
            case 1: out_ += std::to_string(random_.below(1000000000)); break;
            case 2:
                out_ += std::to_string(random_.below(1000));
                out_ += ".";
                out_ += std::to_string(random_.below(100000));
                break;
            case 3:
                out_ += "0.";
                out_ += std::to_string(random_.below(1000));
                out_ += random_.pick(exponents);
                break;
            default:
                out_ += std::to_string(1 + random_.below(9));
                out_ += random_.pick(exponents);
                break;
        }
    }

    std::string& out_;
    Random random_;
};

}  // namespace

std::string generate_grammar_text(std::size_t min_bytes) {
    std::string out;
    out.reserve(min_bytes + 4096);
    GrammarWriter writer(out);
    for (int i = 0; i < 3; ++i) writer.grammar_doc();
    out += "\n";
    // The size is tested between rules, so no rule is cut off and the text can run past
    // `min_bytes`; the extra 4096 bytes reserved leave room for that.
    for (std::size_t index = 0; out.size() < min_bytes; ++index) writer.rule(index);
    out += "// the end, without a line break";
    return out;
}

std::string generate_json_document(std::size_t min_bytes) {
    std::string out;
    out.reserve(min_bytes + 4096);
    JsonWriter writer(out);
    out += "[\n  ";
    for (std::size_t id = 1; out.size() < min_bytes; ++id) {
        if (id > 1) out += ",\n  ";
        // Every third top-level record is indented, and its children inherit the layout.
        writer.record(id, 0, id % 3 == 0);
    }
    out += "\n]\n";
    return out;
}

std::string read_file(const std::string& path) {
    // Binary mode keeps line endings as they are on disk, so sizes and offsets match the file.
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace peer
