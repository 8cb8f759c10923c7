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

inline constexpr std::size_t ident_size(std::size_t length) { return 1 + text_slots(length); }
inline constexpr std::size_t literal_size(std::size_t length) { return 2 + text_slots(length); }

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

struct Access {
    // A stream's storage: its trees are the slots from front(stream) on.
    static std::vector<Slot>& slots(TokenStream& stream) { return stream.slots_; }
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
        constexpr std::size_t large = 4096;
        const std::size_t size = stream.slots_.size() - stream.front_;
        const std::size_t room_front = std::max(front + size / 8 + 64, size >= large ? size / 8 : stream.front_);
        const std::size_t room_back = back + std::max(size >= large ? 3 * size : size, std::size_t{64});
        std::vector<Slot> grown;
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

    // Room for the name, to be filled through the pointer before the next write.
    char* ident(std::size_t length, bool raw) { return ident_head(grow(ident_size(length)), length, raw); }
    void ident(std::string_view name, bool raw) { std::memcpy(ident(name.size(), raw), name.data(), name.size()); }

    char* literal(LiteralKind kind, std::size_t length, std::size_t suffix_length) {
        return literal_head(grow(literal_size(length)), kind, length, suffix_length);
    }
    void literal(LiteralKind kind, std::string_view text, std::size_t suffix_length) {
        std::memcpy(literal(kind, text.size(), suffix_length), text.data(), text.size());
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

    std::size_t size() const { return slots_.size(); }
    Slot& at(std::size_t index) { return slots_[index]; }

private:
    Slot* grow(std::size_t count) {
        const std::size_t at = slots_.size();
        slots_.resize(at + count);
        return slots_.data() + at;
    }

    std::vector<Slot>& slots_;
};

}  // namespace rust_syntax::detail
