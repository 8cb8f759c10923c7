#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace torv_meta {

// The stack of a walk over a tree: its first `Inline` entries live inside the object, so that
// the walk of an ordinary rule body allocates nothing, and a deeper or wider tree moves it to
// the heap, doubling as it grows.
template <class T, std::size_t Inline>
class WalkStack {
    static_assert(std::is_nothrow_move_constructible_v<T>);

public:
    WalkStack() noexcept = default;
    WalkStack(const WalkStack&) = delete;
    WalkStack& operator=(const WalkStack&) = delete;
    ~WalkStack() {
        truncate(0);
        if (data_ != inline_data()) std::allocator<T>().deallocate(data_, capacity_);
    }

    bool empty() const noexcept { return size_ == 0; }
    std::size_t size() const noexcept { return size_; }
    T* begin() noexcept { return data_; }
    T* end() noexcept { return data_ + size_; }
    T& operator[](std::size_t index) noexcept { return data_[index]; }
    T& back() noexcept { return data_[size_ - 1]; }

    // Takes `value` by value, so that it may be an entry of this stack.
    void push_back(T value) {
        if (size_ == capacity_) grow();
        ::new (static_cast<void*>(data_ + size_)) T(std::move(value));
        ++size_;
    }
    void pop_back() noexcept { std::destroy_at(data_ + --size_); }
    // Drops the entries from `size` on.
    void truncate(std::size_t size) noexcept {
        std::destroy(data_ + size, data_ + size_);
        size_ = size;
    }

private:
    T* inline_data() noexcept { return std::launder(reinterpret_cast<T*>(inline_)); }

    void grow() {
        const std::size_t capacity = 2 * capacity_;
        T* const data = std::allocator<T>().allocate(capacity);
        std::uninitialized_move(data_, data_ + size_, data);
        std::destroy(data_, data_ + size_);
        if (data_ != inline_data()) std::allocator<T>().deallocate(data_, capacity_);
        data_ = data;
        capacity_ = capacity;
    }

    alignas(T) std::byte inline_[Inline * sizeof(T)];
    T* data_ = inline_data();
    std::size_t size_ = 0;
    std::size_t capacity_ = Inline;
};

}  // namespace torv_meta
