#include <rust_syntax/printer.hpp>

#include <cstring>
#include <memory>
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

class Printer {
public:
    explicit Printer(std::size_t slots) : capacity_(slots * 3 + 64), buffer_(new char[capacity_]) {}

    void run(const Slot* at, const Slot* end) {
        end_ = end;
        while (at != end) {
            switch (at->tag) {
                case Tag::Ident: ident(at); break;
                case Tag::Literal: literal(at); break;
                case Tag::Punct: punct(at); break;
                case Tag::Open: open(at); break;
                case Tag::Close: close(at); break;
            }
            at += at->tag == Tag::Open ? 1 : detail::record_size(at);
        }
    }

    std::string take() const { return std::string(buffer_.get(), size_); }

private:
    // What was written last, as far as the separator before the next token depends on it.
    enum class Last : std::uint8_t {
        Start,
        Word,          // an identifier or literal
        DotSensitive,  // an integer without suffix, or a float ending in `.`: a `.` after it would join it
        Joint,
        Alone,
        Open,
        Close,
    };
    enum class Next : std::uint8_t { Word, Punct, Open, Close };

    void separate(Next next, const Slot* at) {
        if (last_ == Last::Start) return;
        if (last_ == Last::Joint) {
            // `//` and `/*` would start a comment.
            if (last_char_ == '/' && next == Next::Punct && (at->ch == '/' || at->ch == '*')) put(' ');
            return;
        }
        if (next == Next::Close) {
            if (is_brace(at) && last_ != Last::Open) put(line_ends(at) ? '\n' : ' ');
            return;
        }
        if (line_ends(at)) return put('\n');
        if (needs_space(next, at)) put(' ');
    }

    bool statement_level() const { return context_.empty() || context_.back() == Delimiter::Brace; }

    // A line ends after a statement-level `;`, and after a statement-level `}` that an item,
    // an attribute or the end of the block follows.
    bool line_ends(const Slot* next) const {
        if (!statement_level()) return false;
        if (last_ == Last::Alone) return last_char_ == ';';
        if (last_ != Last::Close || !last_brace_) return false;
        if (next->tag == Tag::Ident) return std::string_view(detail::text_of(next + 1), next->n) != "else";
        return (next->tag == Tag::Punct && next->ch == '#') || (next->tag == Tag::Close && is_brace(next));
    }

    bool needs_space(Next next, const Slot* at) const {
        const char punct = next == Next::Punct ? at->ch : '\0';
        const auto spaced_punct = [&] { return punct != '\0' && spaced_run(at, end_); };
        if (next == Next::Open && is_brace(at)) return !(last_ == Last::Open && !last_brace_);
        switch (last_) {
            case Last::Alone:
                // Two runs of punctuation must not join; a lifetime's quote never joins.
                return (punct != '\0' && punct != '\'') || space_after_run_ ||
                       (last_char_ == '>' && next == Next::Word);
            case Last::Word:
            case Last::DotSensitive:
                // A word takes in a word after it, `#` makes a raw or reserved prefix, `'` a byte
                // or character literal.
                return next == Next::Word || punct == '#' || punct == '\'' || spaced_punct() ||
                       (punct == '.' && last_ == Last::DotSensitive);
            case Last::Close: return next == Next::Word || (last_brace_ && next != Next::Punct) || spaced_punct();
            case Last::Open: return last_brace_ || spaced_punct();
            default: return false;
        }
    }

    void ident(const Slot* at) {
        reserve(at->n + 2);
        separate(Next::Word, at);
        if (at->sub != 0) put("r#", 2);
        put(detail::text_of(at + 1), at->n);
        last_ = Last::Word;
    }

    void literal(const Slot* at) {
        reserve(at->n);
        separate(Next::Word, at);
        const char* text = detail::text_of(at + 2);
        put(text, at->n);
        const auto kind = static_cast<LiteralKind>(at->sub);
        const bool dot_sensitive = (kind == LiteralKind::Integer && at[1].n == 0) ||
                                   (kind == LiteralKind::Float && text[at->n - 1] == '.');
        last_ = dot_sensitive ? Last::DotSensitive : Last::Word;
    }

    void punct(const Slot* at) {
        reserve(1);
        const bool run_start = last_ != Last::Joint;
        separate(Next::Punct, at);
        if (run_start) {
            space_after_run_ = spaced_run(at, end_) || (!is_joint(at) && (at->ch == ',' || at->ch == ';' || at->ch == ':'));
        }
        put(at->ch);
        last_char_ = at->ch;
        last_ = is_joint(at) ? Last::Joint : Last::Alone;
    }

    void open(const Slot* at) {
        static constexpr char opening[] = {'(', '{', '['};
        const auto delimiter = static_cast<Delimiter>(at->sub);
        if (delimiter != Delimiter::None) {
            reserve(1);
            separate(Next::Open, at);
            put(opening[at->sub]);
            last_ = Last::Open;
            last_brace_ = delimiter == Delimiter::Brace;
        }
        context_.push_back(delimiter);
    }

    void close(const Slot* at) {
        static constexpr char closing[] = {')', '}', ']'};
        const auto delimiter = static_cast<Delimiter>(at->sub);
        if (delimiter != Delimiter::None) {
            reserve(1);
            separate(Next::Close, at);
            put(closing[at->sub]);
            last_ = Last::Close;
            last_brace_ = delimiter == Delimiter::Brace;
        }
        context_.pop_back();
    }

    // Room for a separator, `r#` and `length` more bytes.
    void reserve(std::size_t length) {
        if (capacity_ - size_ >= length + 3) return;
        capacity_ = (capacity_ + length + 3) * 2;
        std::unique_ptr<char[]> grown(new char[capacity_]);
        std::memcpy(grown.get(), buffer_.get(), size_);
        buffer_ = std::move(grown);
    }
    void put(char c) { buffer_[size_++] = c; }
    void put(const char* text, std::size_t length) {
        std::memcpy(buffer_.get() + size_, text, length);
        size_ += length;
    }

    const Slot* end_ = nullptr;
    std::size_t capacity_;
    std::size_t size_ = 0;
    std::unique_ptr<char[]> buffer_;
    std::vector<Delimiter> context_;
    Last last_ = Last::Start;
    char last_char_ = '\0';
    bool last_brace_ = false;
    bool space_after_run_ = false;
};

}  // namespace

std::string print(TokenStreamView trees) {
    Printer printer(trees.slot_count());
    printer.run(trees.first_slot(), trees.last_slot());
    return printer.take();
}

}  // namespace rust_syntax
