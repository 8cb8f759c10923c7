#include <rust_syntax/printer.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace rust_syntax {

namespace {

using detail::Slot;
using detail::Tag;

bool is_brace(const Slot* at) { return static_cast<Delimiter>(at->sub) == Delimiter::Brace; }
bool is_joint(const Slot* at) { return static_cast<Spacing>(at->sub) == Spacing::Joint; }

// Whether the run of joint punctuation that starts at `at` (and ends before `end`) reads with
// spaces around it: it holds an `=` (`=`, `==`, `=>`, `+=`, ...) or is `->`.
bool spaced_run(const Slot* at, const Slot* end) {
    const auto joined = [end](const Slot* p) { return is_joint(p) && p + 1 != end && p[1].tag == Tag::Punct; };
    if (at->ch == '-' && joined(at) && at[1].ch == '>') return true;
    for (;; ++at) {
        if (at->ch == '=') return true;
        if (!joined(at)) return false;
    }
}

// What a token is, as far as the separator before it depends on it. A written token leaves
// the mask of the kinds that take a space after it; the separator is a space when the next
// token's kind is in that mask.
enum Kind : std::uint16_t {
    word = 1 << 0,         // an identifier or literal
    punct = 1 << 1,        // punctuation but `'`
    hash = 1 << 2,         // `#`
    quote = 1 << 3,        // `'`
    spaced = 1 << 4,       // the start of a run of punctuation with an `=`, or `->`
    dot = 1 << 5,          // `.`
    slash_star = 1 << 6,   // `/` or `*`
    open_brace = 1 << 7,
    open_other = 1 << 8,   // `(`, `[`
    close_brace = 1 << 9,  // `}`; nothing separates `)` or `]` from what is before it
};

// After an identifier or literal: a word would join it, `#` would make a raw or reserved prefix,
// `'` a byte or character literal.
constexpr std::uint16_t after_word = word | hash | quote | spaced | open_brace | close_brace;
// After an integer without suffix, or a float ending in `.`, a `.` would join it too.
constexpr std::uint16_t after_dot_sensitive = after_word | dot;
// After a run of alone punctuation: another run would join it.
constexpr std::uint16_t after_alone = punct | hash | spaced | dot | slash_star | open_brace | close_brace;
// A run that reads with a space after it: `,`, `;`, `:` alone, or a spaced run.
constexpr std::uint16_t after_spaced_alone = after_alone | word | quote | open_other;
constexpr std::uint16_t after_open_brace = word | punct | hash | quote | spaced | dot | slash_star | open_brace | open_other;
constexpr std::uint16_t after_open_other = spaced;
constexpr std::uint16_t after_close_brace = word | spaced | open_brace | open_other | close_brace;
constexpr std::uint16_t after_close_other = word | spaced | open_brace | close_brace;
// A joint `/` before `/` or `*` would start a comment.
constexpr std::uint16_t after_joint_slash = slash_star;

std::uint16_t punct_kind(char ch, bool spaced_start) {
    if (ch == '\'') return quote;
    const std::uint16_t kind = spaced_start ? punct | spaced : punct;
    switch (ch) {
        case '#': return kind | hash;
        case '.': return kind | dot;
        case '/':
        case '*': return kind | slash_star;
        default: return kind;
    }
}

bool ends_block_or_precedes_item(const Slot* next) {
    if (next->tag == Tag::Ident) return std::string_view(detail::text_of(next + 1), next->n) != "else";
    return (next->tag == Tag::Punct && next->ch == '#') || (next->tag == Tag::Close && is_brace(next));
}

}  // namespace

std::string print(TokenStreamView trees) {
    static constexpr char opening[] = {'(', '{', '['};
    static constexpr char closing[] = {')', '}', ']'};
    const Slot* at = trees.first_slot();
    const Slot* const end = trees.last_slot();
    // A record prints at most 8 bytes a slot (a separator, `r#` and its text, copied a whole
    // 8-byte word at a time); the result is sized a chunk at a time as the text grows. Code
    // prints about 2 bytes a slot: reserving the most it could take would make a block large
    // enough for the allocator to map it afresh, and the system to clear its pages, every time.
    const std::size_t most = trees.slot_count() * 8;
    std::string result;
    result.reserve(trees.slot_count() * 3);
    // The state lives in locals: stores through `out` may alias anything in memory.
    char* out = result.data();
    char* limit = out;
    std::uint16_t space_before = 0;  // the kinds that take a space after the last token
    bool joint = false;              // the last token is joint punctuation
    std::uint16_t after_run = 0;     // the mask after the run of punctuation being written
    // A line ends after `;`, and after `}` before an item, an attribute or the end of the block,
    // both at statement level (directly inside braces or at the top).
    enum class LineEnd : std::uint8_t { No, Semicolon, Brace } line_end = LineEnd::No;
    bool statement = true;
    // `statement` outside each open group: the first levels in place, deeper ones in a vector.
    constexpr std::size_t shallow = 256;
    bool outer_statement[shallow];
    std::vector<bool> deeper_statement;
    std::size_t depth = 0;
    const auto separate = [&](std::uint16_t kind) {
        char c = (space_before & kind) != 0 ? ' ' : '\0';
        if (line_end != LineEnd::No && statement && (line_end == LineEnd::Semicolon || ends_block_or_precedes_item(at))) {
            c = '\n';
        }
        *out = c;
        out += c != '\0';
        line_end = LineEnd::No;
    };
    const auto put_text = [&](const Slot* first, std::size_t length) {
        for (std::size_t word = 0; word < length; word += 8) std::memcpy(out + word, detail::text_of(first) + word, 8);
        out += length;
    };
    // Room for a record of `slots` slots.
    const auto room = [&](std::size_t slots) {
        if (static_cast<std::size_t>(limit - out) >= slots * 8) return;
        const auto used = static_cast<std::size_t>(out - result.data());
        result.resize(std::min(most, used + std::max(slots * 8, std::size_t{4096})));
        out = result.data() + used;
        limit = result.data() + result.size();
    };
    while (at != end) {
        switch (at->tag) {
            case Tag::Ident:
                room(detail::ident_slots(at->n));
                separate(word);
                if (at->sub != 0) {
                    std::memcpy(out, "r#", 2);
                    out += 2;
                }
                put_text(at + 1, at->n);
                space_before = after_word;
                joint = false;
                at += detail::ident_slots(at->n);
                break;
            case Tag::Literal: {
                room(detail::literal_slots(at->n));
                separate(word);
                put_text(at + 2, at->n);
                const auto kind = static_cast<LiteralKind>(at->sub);
                const bool dot_sensitive = (kind == LiteralKind::Integer && at[1].n == 0) ||
                                           (kind == LiteralKind::Float && detail::text_of(at + 2)[at->n - 1] == '.');
                space_before = dot_sensitive ? after_dot_sensitive : after_word;
                joint = false;
                at += detail::literal_slots(at->n);
                break;
            }
            case Tag::Punct: {
                room(1);
                const char ch = at->ch;
                // A run's first character decides how the run is spaced; inside a run only a
                // comment start matters.
                const bool run_start = !joint;
                const bool spaced_start = run_start && (ch == '=' || (is_joint(at) && spaced_run(at, end)));
                separate(punct_kind(ch, spaced_start));
                *out++ = ch;
                joint = is_joint(at);
                if (run_start) {
                    const bool spaced_after = spaced_start || (!joint && (ch == ',' || ch == ';' || ch == ':'));
                    after_run = spaced_after ? after_spaced_alone : after_alone;
                }
                if (joint) {
                    space_before = ch == '/' ? after_joint_slash : 0;
                } else {
                    space_before = ch == '>' ? after_run | word : after_run;
                    if (ch == ';') line_end = LineEnd::Semicolon;
                }
                ++at;
                break;
            }
            case Tag::Open:
                room(1);
                if (static_cast<Delimiter>(at->sub) != Delimiter::None) {
                    separate(is_brace(at) ? open_brace : open_other);
                    *out++ = opening[at->sub];
                    space_before = is_brace(at) ? after_open_brace : after_open_other;
                    joint = false;
                }
                if (depth < shallow) {
                    outer_statement[depth] = statement;
                } else {
                    deeper_statement.push_back(statement);
                }
                ++depth;
                statement = is_brace(at);
                ++at;
                break;
            case Tag::Close:
                room(1);
                if (static_cast<Delimiter>(at->sub) != Delimiter::None) {
                    separate(is_brace(at) ? close_brace : 0);
                    *out++ = closing[at->sub];
                    space_before = is_brace(at) ? after_close_brace : after_close_other;
                    joint = false;
                }
                --depth;
                if (depth < shallow) {
                    statement = outer_statement[depth];
                } else {
                    statement = deeper_statement.back();
                    deeper_statement.pop_back();
                }
                if (is_brace(at)) line_end = LineEnd::Brace;
                ++at;
                break;
        }
    }
    result.resize(static_cast<std::size_t>(out - result.data()));
    return result;
}

}  // namespace rust_syntax
