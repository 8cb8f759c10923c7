/*
 * Builds the texts on which two parsers of the grammar language are compared. It collects the
 * project's own grammars from files, documentation and C++ test literals, then adds generated
 * grammars, and derives broken texts from these by cutting and mutating them. A builder drops
 * repeated texts and sorts the others by length into two lists, while texts nested too deeply go
 * to a third list. The random choices come from one generator with a fixed seed, used in a fixed
 * order, so adding or moving a step that draws from it changes the mutants after it.
 */
#include "corpus.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string_view>
#include <unordered_set>
#include <utility>

#include <torv/utf8.hpp>
#include <torv_meta/parser/grammar.hpp>

#include "doc_pages.hpp"
#include "generated_grammar.hpp"
#include "hostile_grammars.hpp"
#include "inputs.hpp"

namespace differential {

namespace {

namespace fs = std::filesystem;

using hostile_grammars::joined;
using torv_meta::parser::grammar::max_nesting_depth;

// Texts of up to this many bytes are parsed from every rule.
constexpr std::size_t max_every_rule_text = 256;

std::string repeated(std::string_view text, std::size_t count) {
    std::string out;
    out.reserve(text.size() * count);
    for (std::size_t i = 0; i < count; ++i) out += text;
    return out;
}

// Gathers the inputs, each text once: a text met again adds nothing.
class Builder {
public:
    // A text that the grammar-language parser must take as the derived one does.
    void add(std::string name, std::string_view bytes) {
        // Duplicates are judged on the text after replacement, so two byte strings that become
        // equal here count as one input.
        std::string text = torv::utf8::with_replacements(bytes);
        // The first name wins for a repeated text, so the order of the calls in make_corpus
        // decides which name an input is reported under. The set keeps its own copy, because the
        // text is moved into the list below.
        if (!seen_.insert(text).second) return;
        // A text of 256 bytes is still parsed from every rule, and one of 257 bytes goes to the
        // other list.
        auto& inputs = text.size() <= max_every_rule_text ? corpus_.from_every_rule
                                                         : corpus_.from_grammar_rules;
        inputs.push_back({std::move(name), std::move(text)});
    }
    // Unlike add, this stores the text as given, with no replacement and no check for duplicates.
    void add_beyond_limits(std::string name, std::string text) {
        corpus_.beyond_limits.push_back({std::move(name), std::move(text)});
    }
    // Callable only on an rvalue, since it moves the corpus out and leaves the builder used up.
    Corpus take() && { return std::move(corpus_); }

private:
    Corpus corpus_;
    std::unordered_set<std::string> seen_;
};

// A relative path as a part of an input's name.
std::string name_of(const fs::path& relative) {
    // The generic form has `/` on every platform, so `json/src/json.torv` becomes
    // `json-src-json.torv` everywhere.
    std::string name = relative.generic_string();
    std::replace(name.begin(), name.end(), '/', '-');
    return name;
}

// The files below `dir` (recursively) that `wanted` picks, in path order.
std::vector<fs::path> files_below(const fs::path& dir, const std::function<bool(const fs::path&)>& wanted) {
    std::vector<fs::path> files;
    // A directory that does not exist gives an empty list instead of the exception that the
    // iterator would throw.
    if (!fs::is_directory(dir)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file() && wanted(entry.path())) files.push_back(entry.path());
    // Directory iteration has no specified order. Sorting keeps the grammar list stable, which
    // matters because mutants pick their grammar by index.
    std::sort(files.begin(), files.end());
    return files;
}

struct Literal {
    std::size_t line;
    std::string text;
};

// Decodes the escape at `at` (a backslash) of a C++ string literal onto `out`; the offset after
// it.
std::size_t decode_escape(std::string_view source, std::size_t at, std::string& out) {
    // Returns the offset after the run of digits that starts at `from`, taking no more than `most`
    // of them and stopping at the end of the source.
    const auto digits_from = [&](std::size_t from, std::size_t most, int base) {
        std::size_t end = from;
        while (end < source.size() && end - from < most &&
               (base == 8 ? source[end] >= '0' && source[end] <= '7'
                          : std::isxdigit(static_cast<unsigned char>(source[end])) != 0))
            ++end;
        return end;
    };
    const auto value = [&](std::size_t from, std::size_t end, int base) {
        return std::stoul(std::string(source.substr(from, end - from)), nullptr, base);
    };
    // Expects a character after the backslash, as in any C++ source that compiles.
    const char kind = source[at + 1];
    switch (kind) {
        case 'n': out += '\n'; return at + 2;
        case 't': out += '\t'; return at + 2;
        case 'r': out += '\r'; return at + 2;
        case 'a': out += '\a'; return at + 2;
        case 'b': out += '\b'; return at + 2;
        case 'f': out += '\f'; return at + 2;
        case 'v': out += '\v'; return at + 2;
        case 'x': {
            // A hex escape has no length limit in C++, so it takes every hex digit that follows:
            // `\x41` ends four bytes after the backslash and gives `A`.
            const std::size_t end = digits_from(at + 2, std::string_view::npos, 16);
            out += static_cast<char>(value(at + 2, end, 16) & 0xFF);
            return end;
        }
        case 'u':
        case 'U': {
            const std::size_t end = digits_from(at + 2, kind == 'u' ? 4 : 8, 16);
            torv::utf8::append(out, static_cast<char32_t>(value(at + 2, end, 16)));
            return end;
        }
        default:
            if (kind >= '0' && kind <= '7') {
                // Octal digits start right after the backslash and number at most three: `\0`
                // gives a NUL byte, and `\101` gives 65, which is `A`.
                const std::size_t end = digits_from(at + 1, 3, 8);
                out += static_cast<char>(value(at + 1, end, 8) & 0xFF);
                return end;
            }
            out += kind;  // \\, \", \' and \?
            return at + 2;
    }
}

// The string literals of a C++ source, each with the line it begins on, decoded; literals
// that only blanks and comments separate are joined, as the compiler joins them.
std::vector<Literal> string_literals(std::string_view source) {
    std::vector<Literal> literals;
    std::size_t line = 1;
    // True from the end of a literal until something other than a blank or a comment is met. The
    // comment branches leave it alone for that reason.
    bool joins_previous = false;
    // Returns `to` after counting the line breaks it passes over, so that a jump across several
    // lines keeps `line` right.
    const auto skip_to = [&](std::size_t from, std::size_t to) {
        line += static_cast<std::size_t>(std::count(source.begin() + static_cast<std::ptrdiff_t>(from),
                                                    source.begin() + static_cast<std::ptrdiff_t>(to), '\n'));
        return to;
    };
    for (std::size_t at = 0; at < source.size();) {
        const char c = source[at];
        const std::string_view rest = source.substr(at);
        if (rest.starts_with("//")) {
            // Stops on the line break itself, which the last branch then counts. Comments are
            // tested before quotes, so a quote inside one opens nothing.
            at = std::min(source.find('\n', at), source.size());
        } else if (rest.starts_with("/*")) {
            at = skip_to(at, std::min(source.find("*/", at + 2), source.size() - 2) + 2);
        } else if (c == '\'' && at > 0 && std::isalnum(static_cast<unsigned char>(source[at - 1])) != 0) {
            ++at;  // a digit separator
            joins_previous = false;
        } else if (c == '\'') {
            // Steps over the quote and the first character, or over the quote, the backslash and
            // the escaped character, before looking for the closing quote. So `'\''` ends at its
            // last quote, and `'"'` does not open a string.
            at += source[at + 1] == '\\' ? std::size_t{3} : std::size_t{2};
            at = source.find('\'', at) + 1;
            joins_previous = false;
        } else if (c == '"') {
            // Saved now, because skipping a raw string that spans lines moves `line` on.
            const std::size_t first_line = line;
            std::string text;
            if (at > 0 && source[at - 1] == 'R') {
                const std::size_t open = source.find('(', at);
                // The delimiter between the quote and the parenthesis is part of the closing mark:
                // `R"##(a)##"` ends at `)##"`, so a plain `)"` inside does not end it. The text is
                // taken as it stands, with no escapes decoded.
                const std::string close = ")" + std::string(source.substr(at + 1, open - at - 1)) + "\"";
                const std::size_t end = source.find(close, open);
                text = source.substr(open + 1, end - open - 1);
                at = skip_to(at, end + close.size());
            } else {
                // An escaped quote is consumed by decode_escape and never reaches the loop's test.
                // An ordinary literal cannot hold a bare line break, so `line` needs no update
                // here.
                for (++at; source[at] != '"';) {
                    if (source[at] == '\\') {
                        at = decode_escape(source, at, text);
                    } else {
                        text += source[at++];
                    }
                }
                ++at;
            }
            if (joins_previous) {
                // For `"ab" "cd"` the result is one literal `abcd` that keeps the line of the
                // first part.
                literals.back().text += text;
            } else {
                literals.push_back({first_line, std::move(text)});
            }
            joins_previous = true;
        } else {
            if (c == '\n') ++line;
            if (std::isspace(static_cast<unsigned char>(c)) == 0) joins_previous = false;
            ++at;
        }
    }
    return literals;
}

std::string read_file(const fs::path& path) { return peer::read_file(path.string()); }

// The grammars of the project: the fuzz seeds, the grammar of the grammar language, the
// grammar files of the Rust crates and the examples, the grammars of the documentation and
// the string literals of the C++ tests, most of them grammars. Each as (name, text).
std::vector<Input> project_grammars(const fs::path& source_dir) {
    // The order of this list matters: make_corpus picks the grammar of each mutant by its index,
    // so a grammar added in the middle shifts the choice for those after it.
    std::vector<Input> grammars;
    const auto any = [](const fs::path&) { return true; };
    const auto torv_file = [](const fs::path& path) { return path.extension() == ".torv"; };
    for (const fs::path& file : files_below(source_dir / "fuzz/seeds", any))
        grammars.push_back({"seed-" + name_of(fs::relative(file, source_dir / "fuzz/seeds")), read_file(file)});
    grammars.push_back({"meta-grammar", read_file(source_dir / "torv_meta/grammar/torv.torv")});
    for (const char* dir : {"rust", "examples"})
        for (const fs::path& file : files_below(source_dir / dir, torv_file))
            grammars.push_back({"file-" + name_of(fs::relative(file, source_dir)), read_file(file)});
    for (const doc_pages::Page& page : doc_pages::read_pages()) {
        const std::string page_name = fs::path(page.path).filename().string();
        // Matches by prefix, so a fenced block whose tag has more text after `torv` is taken too.
        for (const doc_pages::Block& block : doc_pages::fenced_blocks(page.text).blocks)
            if (block.tag.starts_with("torv"))
                grammars.push_back({"doc-" + page_name + "-L" + std::to_string(block.line), block.text});
    }
    for (const char* library : {"torv_meta", "torv_generator", "torv_derive"}) {
        const fs::path tests = source_dir / library / "tests";
        for (const fs::path& file : files_below(tests, [](const fs::path& path) { return path.extension() == ".cpp"; })) {
            // Counts the literals of one file and ends each name, so two literals that begin on
            // the same line still get different names.
            std::size_t index = 0;
            for (Literal& literal : string_literals(read_file(file)))
                grammars.push_back({"literal-" + std::string(library) + "-" + name_of(fs::relative(file, tests)) +
                                        "-L" + std::to_string(literal.line) + "-" + std::to_string(index++),
                                    std::move(literal.text)});
        }
    }
    return grammars;
}

// The offset of the character boundary at or before `at`.
std::size_t boundary_at_or_before(std::string_view text, std::size_t at) {
    while (!torv::utf8::is_char_boundary(text, at)) --at;
    return at;
}

// The offset just after the character at `at`, which is below the end.
std::size_t after_character(std::string_view text, std::size_t at) {
    return at + torv::utf8::decode(text, at).length;
}

// The text with one to three of its characters deleted, replaced, followed by a snippet or
// repeated, the snippets being the tokens, breaks and characters that a parser of the
// language tells apart.
std::string mutated(std::string text, std::mt19937_64& random) {
    // The NUL entry needs its explicit length, since a string_view made from the bare literal
    // would be empty.
    static constexpr std::array<std::string_view, 36> snippets = {
        "{", "}", "(", ")", "[", "]", "\"", "'", "\\", "/*", "*/", "//", "///", "//!", "\n", "\r", "\r\n",
        "\t", " ", "~", "|", "..", "PUSH", "PEEK[", "#", "=", "^", "_", "@", "$", "!", "é", "日", "😀",
        std::string_view("\0", 1), "\\u{"};
    // Takes the remainder of the raw generator output. The standard fixes the output of mt19937_64
    // but not that of its distributions, so the same seed gives the same edits with any standard
    // library. The bound must not be zero.
    const auto below = [&random](std::size_t bound) { return static_cast<std::size_t>(random() % bound); };
    for (std::size_t edits = 1 + below(3); edits > 0; --edits) {
        // Position text.size() is allowed, so edits can land at the very end, and an empty text
        // still has one valid position.
        const std::size_t at = boundary_at_or_before(text, below(text.size() + 1));
        const std::string_view snippet = snippets[below(snippets.size())];
        // At the end of the text there is no character to take, so `end` equals `at`: a deletion
        // then does nothing and a replacement acts as an insertion.
        const std::size_t end = at < text.size() ? after_character(text, at) : at;
        switch (below(4)) {
            case 0: text.erase(at, end - at); break;
            case 1: text.replace(at, end - at, snippet); break;
            case 2: text.insert(at, snippet); break;
            default: {
                // Repeats up to 15 bytes, cut back to a whole character. As `at` is a boundary
                // itself, the cut never goes below it, though the stretch may be empty.
                const std::size_t stretch_end = boundary_at_or_before(text, std::min(text.size(), at + below(16)));
                text.insert(at, std::string(text.substr(at, stretch_end - at)));
                break;
            }
        }
    }
    return text;
}

// Texts broken off, left open or mistyped where a parser of the language has to stop.
constexpr std::array<std::string_view, 42> unfinished = {
    "a = { \"abc",      "a = { \"abc\\\" }",  "a = { \"\\u{41",   "a = { \"\\u{41 }",  "a = { \"\\x4\" }",
    "a = { \"\\",       "a = { '",            "a = { 'a",         "a = { 'a'..'",      "a = { 'a'..'b",
    "a = { ^\"",        "a = { ^",            "/* a",             "/* /* */",          "a = { b } /*",
    "a = { b /* } */",  "a = { b } /* */ */", "// line",          "/// doc",           "//! doc",
    "//!",              "a = { b } //! x",    "a = { PEEK[1..",   "a = { PEEK[",       "a = { PUSH(",
    "a = { PUSH(b",     "a = { b{1,",         "a = { b{",         "a = { #t",          "a = { #t = ",
    "a = { ( b",        "a = { ( b ) ) }",    "a = {",            "a =",               "a",
    "\"",               "'",                  "a = { b } }",      "a = { b ~ }",       "a = { | }",
    "a = { b }\r",      "a = { b\r}"};

// Nesting, within the grammar-language parser's limits and beyond them.
std::string nested_expressions(std::size_t levels, std::string_view open = "(", std::string_view close = ")") {
    // The text before the first opening mark is 6 bytes long, which the unclosed input in
    // make_corpus counts on. Two levels give `a = { ((b)) }`.
    return "a = { " + repeated(open, levels) + "b" + repeated(close, levels) + " }\n";
}
std::string nested_comments(std::size_t levels) { return repeated("/*", levels) + repeated("*/", levels) + "\n"; }

}  // namespace

Corpus make_corpus(const fs::path& source_dir) {
    Builder corpus;
    // Used three times below: whole, cut into prefixes and mutated. The whole texts go in first,
    // so a mutant that happens to equal one of them is dropped.
    const std::vector<Input> grammars = project_grammars(source_dir);
    for (const Input& grammar : grammars) corpus.add(grammar.name, grammar.text);

    // Large generated grammars.
    for (const std::size_t rules : {std::size_t{10}, std::size_t{1000}, std::size_t{8000}})
        corpus.add("generated-" + std::to_string(rules), generated_grammar(rules));
    // Kept in a variable because the cut and mutated forms further down are made from it as well.
    const std::string large = peer::generate_grammar_text(std::size_t{1} << 20);
    corpus.add("every-construct-1MiB", large);
    corpus.add("duplicate-definitions", hostile_grammars::duplicate_definitions(5000));
    corpus.add("undefined-names", hostile_grammars::undefined_names_on_one_line(5000));
    corpus.add("doubling-skip", hostile_grammars::doubling_skip(64));
    corpus.add("flat-choice", hostile_grammars::flat_chain(20000, " | "));
    corpus.add("flat-sequence", hostile_grammars::flat_chain(20000, " ~ "));

    // Broken grammars: every prefix of a few, mutants of all, and the unfinished forms.
    for (const Input& grammar : grammars) {
        // These are names that project_grammars builds from paths: `examples/json/src/json.torv`
        // becomes `file-examples-json-src-json.torv`. A file that is moved or renamed has to be
        // changed here too, or its prefixes silently drop out of the corpus.
        if (grammar.name != "meta-grammar" && grammar.name != "file-examples-json-src-json.torv" &&
            grammar.name != "seed-front_end_fuzz-features.torv" && grammar.name != "seed-front_end_fuzz-escapes.torv" &&
            grammar.name != "file-rust-torv-tests-grammars-stack.torv")
            continue;
        // Starts with the empty text and stops short of the full one, which is already in. Offsets
        // inside a multi-byte character are skipped.
        for (std::size_t end = 0; end < grammar.text.size(); ++end)
            if (torv::utf8::is_char_boundary(grammar.text, end))
                corpus.add("prefix-" + grammar.name + "-" + std::to_string(end), grammar.text.substr(0, end));
    }
    // The fixed seed makes each run produce the same mutants for the same grammars.
    std::mt19937_64 random(20);
    for (std::size_t i = 0; i < 3000; ++i) {
        // Walks round the list, so the 3000 mutants are spread evenly over the grammars. The list
        // cannot be empty, because the meta grammar is added without a condition.
        const Input& grammar = grammars[i % grammars.size()];
        corpus.add("mutant-" + std::to_string(i) + "-" + grammar.name, mutated(grammar.text, random));
    }
    for (std::size_t i = 0; i < 10; ++i) {
        const std::size_t end = boundary_at_or_before(large, static_cast<std::size_t>(random() % large.size()));
        corpus.add("prefix-every-construct-1MiB-" + std::to_string(end), large.substr(0, end));
        corpus.add("mutant-every-construct-1MiB-" + std::to_string(i), mutated(large, random));
    }
    for (std::size_t i = 0; i < unfinished.size(); ++i)
        corpus.add("unfinished-" + std::to_string(i), unfinished[i]);
    // Only one comment is closed however many are opened. Where comments nest, one level is
    // complete and twelve levels leave eleven open.
    for (std::size_t levels = 1; levels <= 12; ++levels)
        corpus.add("unclosed-comments-" + std::to_string(levels), repeated("/* a ", levels) + "*/");
    const std::string meta = read_file(source_dir / "torv_meta/grammar/torv.torv");
    std::string crlf;
    // Each line feed becomes two characters. The other arm builds a string so that both arms share
    // a type.
    for (const char c : meta) crlf += c == '\n' ? "\r\n" : std::string(1, c);
    corpus.add("meta-grammar-crlf", crlf);
    // Here a bare carriage return stands in for every line feed, so the text has no line feed at
    // all.
    std::string lone_cr = meta;
    std::replace(lone_cr.begin(), lone_cr.end(), '\n', '\r');
    corpus.add("meta-grammar-cr", lone_cr);

    // Long lines, which the report shows as a window around the error.
    const std::string terms = joined(3000, " ~ ", [](std::size_t) { return "\"é\""; });
    // The last `~` has no term after it, so the error comes after about 3000 terms. Each term
    // holds a two-byte character, which makes byte offsets and character columns differ.
    corpus.add("long-line-error-at-end", "a = { " + terms + " ~ }");
    // The doubled `~` puts the error in the middle, with long text on both sides of it.
    corpus.add("long-line-error-inside", "a = { " + terms + " ~ ~ " + terms + " }");
    corpus.add("long-line-unclosed-string", "a = { " + terms + " ~ \"" + repeated("日本", 2000));

    // Nesting up to the grammar-language parser's limits: max_nesting_depth expressions (the
    // rule's own and those of the parentheses or PUSHes in it) and block comments; escapes,
    // which it reads in a loop, nest in the derived parser.
    const std::size_t inner = max_nesting_depth - 1;
    // `inner` is one less than the limit because the rule's own expression takes the first level.
    corpus.add("deepest-parentheses", nested_expressions(inner));
    corpus.add("deepest-pushes", nested_expressions(inner, "PUSH("));
    // Each repeat of the first rule opens two levels, so half as many repeats are used. The second
    // rule breaks the line at each level.
    corpus.add("deepest-mixed", nested_expressions(inner / 2, "PUSH( (", ") )") + nested_expressions(inner, "(\n "));
    // Comments have no enclosing expression that counts, so they go to the full limit and not to
    // `inner`.
    corpus.add("deepest-comments", nested_comments(max_nesting_depth));
    corpus.add("deepest-comments-in-a-rule",
               "a = { (b ~ " + nested_comments(max_nesting_depth) + " c) }\n" + nested_comments(max_nesting_depth));
    // Keeps the 6 bytes before the nesting, `inner` openings, the `b` and `inner` - 1 closings, so
    // exactly one parenthesis stays open. With two levels that is `a = { ((b)`.
    corpus.add("deepest-unclosed", nested_expressions(inner).substr(0, 6 + 2 * inner));
    // Two escapes in each repeat make 10000 in one string.
    corpus.add("many-escapes", "a = { \"" + repeated("\\n\\u{1F600}", 5000) + "\" }");

    // With the rule's own level, `max_nesting_depth` parentheses are one too many, the smallest
    // excess. Comments lack that extra level, so they are given one more than `levels`.
    for (const std::size_t levels : {max_nesting_depth, std::size_t{1000}}) {
        corpus.add_beyond_limits("parentheses-" + std::to_string(levels), nested_expressions(levels));
        corpus.add_beyond_limits("pushes-" + std::to_string(levels), nested_expressions(levels, "PUSH("));
        corpus.add_beyond_limits("comments-" + std::to_string(levels + 1), nested_comments(levels + 1));
    }
    corpus.add_beyond_limits("comments-in-a-rule", "a = { b ~ " + nested_comments(max_nesting_depth + 1) + " c }");
    // The cast is needed because take accepts only an rvalue builder.
    return std::move(corpus).take();
}

}  // namespace differential
