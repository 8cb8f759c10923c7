#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include <rust_syntax/token.hpp>

// The library's own access to the storage of streams and trees, and the writer of records.
namespace rust_syntax::detail {


inline Slot head(Tag tag, std::uint8_t sub, std::size_t n) {
    return Slot{tag, sub, '\0', 0, static_cast<std::uint32_t>(n)};
}

inline Slot punct_slot(char ch, Spacing spacing) {
    return Slot{Tag::Punct, static_cast<std::uint8_t>(spacing), ch, 0, 0};
}

// Writes the heads of a record into zeroed slots and returns where its text goes.
inline char* ident_head(Slot* out, std::size_t length, bool raw) {
    out[0] = head(Tag::Ident, raw ? 1 : 0, length);
    return reinterpret_cast<char*>(out + 1);
}

inline char* literal_head(Slot* out, LiteralKind kind, std::size_t length, std::size_t suffix_length) {
    out[0] = head(Tag::Literal, static_cast<std::uint8_t>(kind), length);
    out[1] = Slot{Tag{}, 0, '\0', 0, static_cast<std::uint32_t>(suffix_length)};
    return reinterpret_cast<char*>(out + 2);
}

// A stream of at least this many slots passed as an rvalue is taken over by the template or
// stream it goes into; a smaller one costs less to copy than new storage with room in front.
inline constexpr std::size_t taken_over_size = 64;
// Streams of at least this many slots grow four times over, with room in front.
inline constexpr std::size_t large_stream = 4096;

struct Access {
    // A stream's storage: its trees are the slots from front(stream) on.
    static Slots& slots(TokenStream& stream) { return stream.slots_; }
    static std::size_t front(const TokenStream& stream) { return stream.front_; }

    // Room for `count` slots before the trees of `stream`, to be written through the pointer.
    static Slot* prepend(TokenStream& stream, std::size_t count) {
        if (stream.front_ < count) regrow(stream, count, 0);
        stream.front_ -= count;
        return stream.slots_.data() + stream.front_;
    }

    // Room for `count` more slots after the trees of `stream`.
    static void reserve_back(TokenStream& stream, std::size_t count) {
        if (stream.slots_.capacity() - stream.slots_.size() < count) regrow(stream, 0, count);
    }

private:
    // Moves the trees to new storage with room for at least `front` slots before them and
    // `back` after them. Room grows with the size, so that putting small streams in front of or
    // after a large one again and again costs no more than their size. A large stream gets room
    // in front even when it grows at the back, as it is likely to be put into a template next,
    // and grows four times over: storage that is reserved but not yet written costs no memory,
    // while every copy to new storage writes pages that the system must provide.
    static void regrow(TokenStream& stream, std::size_t front, std::size_t back) {
        const std::size_t size = stream.slots_.size() - stream.front_;
        const bool large = size >= large_stream;
        const std::size_t room_front = front > 0 ? front + size / 8 + 64 : large ? size / 8 : stream.front_;
        const std::size_t room_back = back + (large ? 3 * size : size);
        if (room_front == stream.front_) return stream.slots_.reserve(stream.slots_.size() + room_back);
        Slots grown;
        grown.reserve(room_front + size + room_back);
        grown.resize(room_front);
        grown.insert(grown.end(), stream.slots_.begin() + static_cast<std::ptrdiff_t>(stream.front_), stream.slots_.end());
        stream.slots_ = std::move(grown);
        stream.front_ = room_front;
    }

public:

    // A tree of `size` zeroed slots, to be written through `data`.
    static TokenTree new_tree(std::size_t size) {
        TokenTree tree;
        tree.size_ = static_cast<std::uint32_t>(size);
        if (size > TokenTree::inline_slots) tree.heap_.resize(size);
        return tree;
    }
    static Slot* data(TokenTree& tree) { return tree.heap_.empty() ? tree.inline_.data() : tree.heap_.data(); }
};

// Appends records to the slots of a stream.
class Writer {
public:
    explicit Writer(TokenStream& stream) : slots_(Access::slots(stream)) {}

    void punct(char ch, Spacing spacing) { slots_.push_back(punct_slot(ch, spacing)); }

    void ident(std::string_view name, bool raw) {
        std::memcpy(ident_head(grow(ident_slots(name.size())), name.size(), raw), name.data(), name.size());
    }

    void literal(LiteralKind kind, std::string_view text, std::size_t suffix_length) {
        std::memcpy(literal_head(grow(literal_slots(text.size())), kind, text.size(), suffix_length), text.data(),
                    text.size());
    }

    // Opens a group; `close` takes what `open` returned.
    std::size_t open(Delimiter delimiter) {
        slots_.push_back(head(Tag::Open, static_cast<std::uint8_t>(delimiter), 0));
        return slots_.size() - 1;
    }
    void close(std::size_t open) {
        const std::size_t inner = slots_.size() - open - 1;
        slots_[open].n = static_cast<std::uint32_t>(inner);
        slots_.push_back(head(Tag::Close, slots_[open].sub, inner));
    }

private:
    // New zeroed slots for a record: its text, copied in next, is padded with zero bytes.
    Slot* grow(std::size_t count) {
        const std::size_t at = slots_.size();
        slots_.resize(at + count);
        return slots_.data() + at;
    }

    Slots& slots_;
};

}  // namespace rust_syntax::detail
