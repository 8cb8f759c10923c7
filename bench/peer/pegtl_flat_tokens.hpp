#pragma once

// A PEGTL control class that builds the flat token queue that a torv parse builds: for each
// match of a selected rule a start token and an end token, each holding the index of the other,
// the end token the rule and both the byte offset; the tokens of a failed match are cut off
// again. Selected rules are those of a parse-tree selector, so the same rules make tokens here
// and pairs on the torv side. PEGTL keeps nothing for a rule between its start and its end, so
// the indices of the start tokens of the rules being matched wait on a stack of their own.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include <tao/pegtl.hpp>

namespace peer::pegtl_flat {

namespace p = tao::pegtl;

// The layout of torv's queued token: 16 bytes.
struct Token {
    enum class Kind : std::uint8_t { Start, End };
    std::uint32_t pair_index;
    Kind kind;
    std::uint16_t rule;  // meaningful in an End only
    std::size_t pos;
};

// The names of the rules that tokens were made for, by the number an End token holds.
inline std::vector<std::string_view>& rule_names() {
    static std::vector<std::string_view> names;
    return names;
}

template <class Rule>
inline const std::uint16_t rule_id = [] {
    rule_names().push_back(p::demangle<Rule>());
    return static_cast<std::uint16_t>(rule_names().size() - 1);
}();

// A growable array whose appends and cuts stay in line, as those of torv's queue do; it
// grows out of line. (g++ leaves std::vector's appends out of line here.)
template <class T>
class Array {
public:
    std::size_t size() const noexcept { return size_; }
    T* begin() noexcept { return items_.data(); }
    T* end() noexcept { return items_.data() + size_; }
    T& operator[](std::size_t index) noexcept { return items_[index]; }
    T& back() noexcept { return items_[size_ - 1]; }

    [[gnu::always_inline]] void push_back(const T& item) {
        if (size_ == items_.size()) [[unlikely]]
            grow();
        items_[size_++] = item;
    }
    [[gnu::always_inline]] void pop_back() noexcept { --size_; }
    [[gnu::always_inline]] void cut_to(std::size_t size) noexcept { size_ = size; }

private:
    [[gnu::noinline]] void grow() { items_.resize(items_.empty() ? 1024 : 2 * items_.size()); }

    std::vector<T> items_;
    std::size_t size_ = 0;
};

// The queue of one parse. Its storage is kept from one parse to the next, as torv keeps its
// queue's.
struct Queue {
    const char* input = nullptr;
    Array<Token> tokens;
    Array<std::uint32_t> open;  // the start tokens of the rules being matched

    void reset(const char* text) {
        input = text;
        tokens.cut_to(0);
        open.cut_to(0);
    }
};

template <template <class...> class Selector>
struct flat_tokens {
    template <class Rule>
    struct control : p::normal<Rule> {
        template <class ParseInput>
        static void start(const ParseInput& in, Queue& queue) {
            if constexpr (Selector<Rule>::value) {
                queue.open.push_back(static_cast<std::uint32_t>(queue.tokens.size()));
                queue.tokens.push_back({0, Token::Kind::Start, 0, offset(in, queue)});
            }
        }

        template <class ParseInput>
        static void success(const ParseInput& in, Queue& queue) {
            if constexpr (Selector<Rule>::value) {
                const std::uint32_t start = queue.open.back();
                queue.open.pop_back();
                queue.tokens[start].pair_index = static_cast<std::uint32_t>(queue.tokens.size());
                queue.tokens.push_back({start, Token::Kind::End, rule_id<Rule>, offset(in, queue)});
            }
        }

        template <class ParseInput>
        static void failure(const ParseInput&, Queue& queue) {
            if constexpr (Selector<Rule>::value) {
                queue.tokens.cut_to(queue.open.back());
                queue.open.pop_back();
            }
        }

    private:
        template <class ParseInput>
        static std::size_t offset(const ParseInput& in, const Queue& queue) {
            return static_cast<std::size_t>(in.current() - queue.input);
        }
    };
};

}  // namespace peer::pegtl_flat
