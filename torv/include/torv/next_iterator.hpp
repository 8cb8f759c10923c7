/*
 * Holds one item fetched ahead from the walk, so that the end test and dereferencing never call
 * `next()` themselves.
 */
#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <utility>

namespace torv {

// The input iterator behind range-for over a walk whose `next()` yields optional items.
template <class Walk>
class NextIterator {
public:
    using value_type = typename decltype(std::declval<Walk&>().next())::value_type;
    using difference_type = std::ptrdiff_t;

    NextIterator() = default;
    // Fetches the first item at once, so `walk` must not be null.
    explicit NextIterator(Walk* walk) : walk_(walk) { advance(); }

    const value_type& operator*() const { return *current_; }
    const value_type* operator->() const { return &*current_; }
    NextIterator& operator++() {
        advance();
        return *this;
    }
    void operator++(int) { advance(); }
    // A default-constructed iterator holds no item and so already equals the sentinel.
    bool operator==(std::default_sentinel_t) const { return !current_.has_value(); }

private:
    void advance() { current_ = walk_->next(); }

    Walk* walk_ = nullptr;
    std::optional<value_type> current_;
};

}  // namespace torv
