#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

// Rust token trees as a compiler's macro interface has them: a group (a delimiter and the stream
// inside it), an identifier (its name and whether it is raw), a punctuation character (joint
// with the next one or alone) and a literal (its source text, kind and suffix).
namespace rust_syntax {

enum class TokenKind : std::uint8_t { Group, Ident, Punct, Literal };

// `None` delimits a group without delimiters of its own; its contents print as they stand.
enum class Delimiter : std::uint8_t { Parenthesis, Brace, Bracket, None };

// `Joint`: the next token is a punctuation character written right after this one (`::`, `->`,
// the quote of a lifetime); `Alone`: anything else.
enum class Spacing : std::uint8_t { Alone, Joint };

enum class LiteralKind : std::uint8_t {
    Str,         // "..."
    RawStr,      // r"...", r#"..."#
    ByteStr,     // b"..."
    RawByteStr,  // br"..."
    CStr,        // c"..."
    RawCStr,     // cr"..."
    Char,        // 'a'
    Byte,        // b'a'
    Integer,     // 1, 0x1f, 2usize
    Float,       // 1.0, 1e5, 1.0e5f32
};

class TokenStream;
class TokenStreamView;
class TokenTree;

namespace detail {

struct Access;

// A stream is one array of 8-byte slots; each token tree is a record of consecutive slots:
// - identifier: a head (n = length of the name, sub = 1 when raw), then the name;
// - punctuation: one head (ch, sub = spacing);
// - literal: a head (n = length of the text, sub = kind), a slot whose n is the length of the
//   suffix, then the text (suffix included);
// - group: an open head (n = number of slots of the contents, sub = delimiter), the contents,
//   and a close head with the same n and sub.
// Texts fill whole slots, padded with zero bytes, so equal trees have equal bytes. Every link
// is relative, so a range of records keeps its meaning wherever it is copied.
enum class Tag : std::uint8_t { Ident, Punct, Literal, Open, Close };

struct Slot {
    Tag tag;
    std::uint8_t sub;
    char ch;
    std::uint8_t unused;
    std::uint32_t n;
};
static_assert(sizeof(Slot) == 8);

inline constexpr std::size_t text_slots(std::size_t length) { return (length + 7) / 8; }
inline constexpr std::size_t ident_slots(std::size_t length) { return 1 + text_slots(length); }
inline constexpr std::size_t literal_slots(std::size_t length) { return 2 + text_slots(length); }

using Slots = std::vector<Slot>;

inline const char* text_of(const Slot* first_text_slot) {
    return reinterpret_cast<const char*>(first_text_slot);
}

// The number of slots of the record that starts at `head`.
inline std::size_t record_size(const Slot* head) {
    switch (head->tag) {
        case Tag::Ident: return ident_slots(head->n);
        case Tag::Literal: return literal_slots(head->n);
        case Tag::Open: return std::size_t{head->n} + 2;
        default: return 1;
    }
}

// Accessors that a tree and a view of a tree share; D provides `head()`.
template <class D>
class TreeAccess {
public:
    TokenKind kind() const;
    bool is_group() const { return kind() == TokenKind::Group; }
    bool is_ident() const { return kind() == TokenKind::Ident; }
    bool is_punct() const { return kind() == TokenKind::Punct; }
    bool is_literal() const { return kind() == TokenKind::Literal; }

    // A group's delimiter and contents.
    Delimiter delimiter() const;
    TokenStreamView stream() const;
    // An identifier's name (without `r#`), or a literal's source text (with its suffix).
    std::string_view text() const;
    // An identifier written `r#name`.
    bool is_raw() const;
    // A punctuation's character and spacing.
    char as_char() const;
    Spacing spacing() const;
    // A literal's kind and suffix (empty when it has none).
    LiteralKind literal_kind() const;
    std::string_view suffix() const;

    // The compact form used in test messages: see TokenStreamView::debug.
    std::string debug() const;

private:
    const Slot* h() const { return static_cast<const D*>(this)->head(); }
    void expect(Tag tag, const char* what) const;
};

// Iterates the top-level trees of a range of records.
class TreeIterator;

// Accessors that a stream and a view of a stream share; D provides `first()` and `last()`.
template <class D>
class StreamAccess {
public:
    TreeIterator begin() const;
    TreeIterator end() const;
    bool empty() const { return first() == last(); }
    // The number of top-level trees (a walk over them).
    std::size_t size() const;
    std::size_t slot_count() const { return static_cast<std::size_t>(last() - first()); }

    // Every tree separated from the next by one space, except after a joint punctuation
    // character; a group as its delimiters right around the form of its contents (a `None`
    // group as « »); identifiers and literals as written. The tokens of
    // `state.rule(Rule::r#a, |state| { x })` are `state . rule (Rule :: r#a , | state | {x})`.
    std::string debug() const;

private:
    const Slot* first() const { return static_cast<const D*>(this)->first_slot(); }
    const Slot* last() const { return static_cast<const D*>(this)->last_slot(); }
};

}  // namespace detail

// A view of one tree inside a stream or a TokenTree; valid while that storage is unchanged.
class TokenTreeView : public detail::TreeAccess<TokenTreeView> {
public:
    explicit TokenTreeView(const detail::Slot* head) : head_(head) {}
    const detail::Slot* head() const { return head_; }
    std::size_t slot_count() const { return detail::record_size(head_); }

private:
    const detail::Slot* head_;
};

// A view of a sequence of trees; valid while their storage is unchanged.
class TokenStreamView : public detail::StreamAccess<TokenStreamView> {
public:
    TokenStreamView() = default;
    TokenStreamView(const detail::Slot* first, const detail::Slot* last) : first_(first), last_(last) {}
    TokenStreamView(TokenTreeView tree) : first_(tree.head()), last_(tree.head() + tree.slot_count()) {}
    const detail::Slot* first_slot() const { return first_; }
    const detail::Slot* last_slot() const { return last_; }

private:
    const detail::Slot* first_ = nullptr;
    const detail::Slot* last_ = nullptr;
};

class detail::TreeIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = TokenTreeView;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = TokenTreeView;

    TreeIterator() = default;
    explicit TreeIterator(const Slot* at) : at_(at) {}
    TokenTreeView operator*() const { return TokenTreeView(at_); }
    TreeIterator& operator++() {
        at_ += record_size(at_);
        return *this;
    }
    TreeIterator operator++(int) {
        TreeIterator before = *this;
        ++*this;
        return before;
    }
    friend bool operator==(TreeIterator a, TreeIterator b) { return a.at_ == b.at_; }
    const Slot* slot() const { return at_; }

private:
    const Slot* at_ = nullptr;
};

// One owned token tree; identifiers and literals of up to 32 bytes and punctuation are kept
// without an allocation.
class TokenTree : public detail::TreeAccess<TokenTree> {
public:
    explicit TokenTree(TokenTreeView tree);
    TokenTreeView view() const { return TokenTreeView(head()); }
    operator TokenTreeView() const { return view(); }
    const detail::Slot* head() const { return heap_.empty() ? inline_.data() : heap_.data(); }
    std::size_t slot_count() const { return size_; }

private:
    friend struct detail::Access;
    TokenTree() = default;

    static constexpr std::size_t inline_slots = 5;
    std::uint32_t size_ = 0;
    std::array<detail::Slot, inline_slots> inline_{};
    std::vector<detail::Slot> heap_;
};

// An owned sequence of token trees. Its storage may keep room before the trees, so that a
// stream taken over by a larger one (see `append` and `quote`) is put in front without moving
// the larger one's trees.
class TokenStream : public detail::StreamAccess<TokenStream> {
public:
    TokenStream() = default;
    explicit TokenStream(TokenStreamView trees);
    explicit TokenStream(TokenTreeView tree) : TokenStream(TokenStreamView(tree)) {}
    TokenStream(const TokenStream& other) : TokenStream(other.view()) {}
    TokenStream(TokenStream&& other) noexcept;
    TokenStream& operator=(const TokenStream& other);
    TokenStream& operator=(TokenStream&& other) noexcept;
    ~TokenStream() = default;

    TokenStreamView view() const { return {first_slot(), last_slot()}; }
    operator TokenStreamView() const { return view(); }
    const detail::Slot* first_slot() const { return slots_.data() + front_; }
    const detail::Slot* last_slot() const { return slots_.data() + slots_.size(); }

    // Appends copies of the trees.
    void push(TokenTreeView tree) { append(TokenStreamView(tree)); }
    void append(TokenStreamView trees);
    // Appends the trees of `other`, taking over its storage when it is large and holds more
    // than this one.
    void append(TokenStream&& other);
    void clear();
    // Room for `slots` more slots after the trees, so that appending that many moves nothing.
    void reserve(std::size_t slots);

private:
    friend struct detail::Access;
    detail::Slots slots_;
    std::size_t front_ = 0;  // slots_ before this one are free room
};

// Trees and streams are equal when they hold the same trees: the same kinds, delimiters,
// names and raw flags, characters and spacings, literal kinds, texts and suffixes.
bool operator==(TokenTreeView a, TokenTreeView b);
bool operator==(TokenStreamView a, TokenStreamView b);
inline bool operator==(const TokenTree& a, const TokenTree& b) { return a.view() == b.view(); }
inline bool operator==(const TokenStream& a, const TokenStream& b) { return a.view() == b.view(); }

std::ostream& operator<<(std::ostream& out, TokenTreeView tree);
std::ostream& operator<<(std::ostream& out, TokenStreamView stream);
inline std::ostream& operator<<(std::ostream& out, const TokenTree& tree) { return out << tree.view(); }
inline std::ostream& operator<<(std::ostream& out, const TokenStream& stream) { return out << stream.view(); }

// ---- accessors -------------------------------------------------------------------------------

namespace detail {

[[noreturn]] void wrong_token(const char* what);

template <class D>
void TreeAccess<D>::expect(Tag tag, const char* what) const {
    if (h()->tag != tag) wrong_token(what);
}

template <class D>
TokenKind TreeAccess<D>::kind() const {
    switch (h()->tag) {
        case Tag::Ident: return TokenKind::Ident;
        case Tag::Punct: return TokenKind::Punct;
        case Tag::Literal: return TokenKind::Literal;
        default: return TokenKind::Group;
    }
}

template <class D>
Delimiter TreeAccess<D>::delimiter() const {
    expect(Tag::Open, "a group");
    return static_cast<Delimiter>(h()->sub);
}

template <class D>
TokenStreamView TreeAccess<D>::stream() const {
    expect(Tag::Open, "a group");
    return {h() + 1, h() + 1 + h()->n};
}

template <class D>
std::string_view TreeAccess<D>::text() const {
    if (h()->tag == Tag::Ident) return {text_of(h() + 1), h()->n};
    expect(Tag::Literal, "an identifier or a literal");
    return {text_of(h() + 2), h()->n};
}

template <class D>
bool TreeAccess<D>::is_raw() const {
    expect(Tag::Ident, "an identifier");
    return h()->sub != 0;
}

template <class D>
char TreeAccess<D>::as_char() const {
    expect(Tag::Punct, "a punctuation character");
    return h()->ch;
}

template <class D>
Spacing TreeAccess<D>::spacing() const {
    expect(Tag::Punct, "a punctuation character");
    return static_cast<Spacing>(h()->sub);
}

template <class D>
LiteralKind TreeAccess<D>::literal_kind() const {
    expect(Tag::Literal, "a literal");
    return static_cast<LiteralKind>(h()->sub);
}

template <class D>
std::string_view TreeAccess<D>::suffix() const {
    expect(Tag::Literal, "a literal");
    const std::uint32_t suffix = h()[1].n;
    return {text_of(h() + 2) + (h()->n - suffix), suffix};
}

std::string debug_form(const Slot* first, const Slot* last);

template <class D>
std::string TreeAccess<D>::debug() const {
    return debug_form(h(), h() + record_size(h()));
}

template <class D>
TreeIterator StreamAccess<D>::begin() const {
    return TreeIterator(first());
}

template <class D>
TreeIterator StreamAccess<D>::end() const {
    return TreeIterator(last());
}

template <class D>
std::size_t StreamAccess<D>::size() const {
    std::size_t count = 0;
    for (const Slot* at = first(); at != last(); at += record_size(at)) ++count;
    return count;
}

template <class D>
std::string StreamAccess<D>::debug() const {
    return debug_form(first(), last());
}

}  // namespace detail

}  // namespace rust_syntax
