/*
 * Copies, moves, joins, compares and prints token trees, which lie in one flat run of slots with a
 * group's content between its Open and Close records. Text sits in the slots after its record's
 * head, so whole runs can be copied as plain memory. In a stream, front_ is the offset in slots_
 * where the trees start, so code that replaces or empties slots_ has to set front_ with it.
 */
#include <rust_syntax/token.hpp>

#include <cstring>
#include <ostream>
#include <string>

#include <torv/panic.hpp>

#include "access.hpp"

namespace rust_syntax {

namespace detail {

void wrong_token(const char* what) {
    throw torv::Panic(std::string("the token is not ") + what);
}

// One pass with no recursion, as groups are flat. An f, a group in parentheses and x, y inside it
// give "f (x , y)": no space follows an opening or joint punctuation, and none precedes a closing.
std::string debug_form(const Slot* first, const Slot* last) {
    static constexpr const char* opening[] = {"(", "{", "[", "«"};
    static constexpr const char* closing[] = {")", "}", "]", "»"};
    std::string out;
    bool space = false;
    for (const Slot* at = first; at != last;) {
        if (at->tag != Tag::Close && space) out += ' ';
        space = true;
        switch (at->tag) {
            case Tag::Ident:
                if (at->sub != 0) out += "r#";
                out.append(text_of(at + 1), at->n);
                at += record_size(at);
                break;
            case Tag::Literal:
                out.append(text_of(at + 2), at->n);
                at += record_size(at);
                break;
            case Tag::Punct:
                out += at->ch;
                space = static_cast<Spacing>(at->sub) == Spacing::Alone;
                ++at;
                break;
            case Tag::Open:
                out += opening[at->sub];
                space = false;
                ++at;
                break;
            case Tag::Close:
                out += closing[at->sub];
                ++at;
                break;
        }
    }
    return out;
}

}  // namespace detail

TokenTree::TokenTree(TokenTreeView tree) {
    const std::size_t size = tree.slot_count();
    size_ = static_cast<std::uint32_t>(size);
    // Larger trees need their heap room before the copy below writes to it.
    if (size > inline_slots) heap_.resize(size);
    std::memcpy(detail::Access::data(*this), tree.head(), size * sizeof(detail::Slot));
}

TokenStream::TokenStream(TokenStreamView trees) : slots_(trees.first_slot(), trees.last_slot()) {}

TokenStream::TokenStream(TokenStream&& other) noexcept : slots_(std::move(other.slots_)), front_(other.front_) {
    other.slots_.clear();
    // An offset left over would point past the end of the emptied storage.
    other.front_ = 0;
}

TokenStream& TokenStream::operator=(const TokenStream& other) {
    // The copy is complete before anything here changes, so a failed allocation leaves this stream
    // as it was.
    if (this != &other) *this = TokenStream(other);
    return *this;
}

TokenStream& TokenStream::operator=(TokenStream&& other) noexcept {
    if (this != &other) {
        slots_ = std::move(other.slots_);
        front_ = other.front_;
        other.slots_.clear();
        other.front_ = 0;
    }
    return *this;
}

void TokenStream::reserve(std::size_t slots) { detail::Access::reserve_back(*this, slots); }

void TokenStream::clear() {
    slots_.clear();
    front_ = 0;
}

void TokenStream::append(TokenStreamView trees) {
    const auto* first = trees.first_slot();
    const std::size_t count = trees.slot_count();
    if (first >= slots_.data() && first < slots_.data() + slots_.size()) {
        // A view of this stream itself: copy after the storage has grown.
        const auto offset = static_cast<std::size_t>(first - slots_.data());
        const std::size_t size = slots_.size();
        slots_.resize(size + count);
        std::memcpy(slots_.data() + size, slots_.data() + offset, count * sizeof(detail::Slot));
        return;
    }
    detail::Access::reserve_back(*this, count);
    slots_.insert(slots_.end(), first, first + count);
}

void TokenStream::append(TokenStream&& other) {
    if (&other == this || other.slot_count() < detail::taken_over_size || other.slot_count() <= slot_count()) {
        return append(other.view());
    }
    // The longer `other` keeps its storage and this stream's fewer slots are copied in front of
    // it. Only this path empties `other`; the one above leaves its trees in place.
    const std::size_t count = slot_count();
    if (count > 0) std::memcpy(detail::Access::prepend(other, count), first_slot(), count * sizeof(detail::Slot));
    *this = std::move(other);
}

bool operator==(TokenTreeView a, TokenTreeView b) {
    return TokenStreamView(a) == TokenStreamView(b);
}

bool operator==(TokenStreamView a, TokenStreamView b) {
    const std::size_t count = a.slot_count();
    // Bytes are compared, so spacing counts, and so do the unused bytes after a text in its last
    // slot. Empty streams skip memcmp, as their pointers may be null.
    return count == b.slot_count() &&
           (count == 0 || std::memcmp(a.first_slot(), b.first_slot(), count * sizeof(detail::Slot)) == 0);
}

std::ostream& operator<<(std::ostream& out, TokenTreeView tree) { return out << tree.debug(); }
std::ostream& operator<<(std::ostream& out, TokenStreamView stream) { return out << stream.debug(); }

}  // namespace rust_syntax
