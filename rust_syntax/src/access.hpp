#pragma once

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
    static std::vector<Slot>& slots(TokenStream& stream) { return stream.slots_; }
    static const std::vector<Slot>& slots(const TokenStream& stream) { return stream.slots_; }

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
