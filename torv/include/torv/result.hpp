#pragma once

#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>
#include <variant>

#include <torv/panic.hpp>

namespace torv {

// The two sides of a Result, written `return Ok(value);` and `return Err(error);`.
template <class T>
struct Ok {
    explicit Ok(T v) : value(std::move(v)) {}
    T value;
};

template <class E>
struct Err {
    explicit Err(E e) : error(std::move(e)) {}
    E error;
};

// Either a value or an error; T and E may be the same type.
template <class T, class E>
class [[nodiscard]] Result {
public:
    template <class U>
        requires std::is_constructible_v<T, U&&>
    Result(Ok<U> ok) : state_(std::in_place_index<0>, std::move(ok.value)) {}

    template <class F>
        requires std::is_constructible_v<E, F&&>
    Result(Err<F> err) : state_(std::in_place_index<1>, std::move(err.error)) {}

    bool is_ok() const noexcept { return state_.index() == 0; }
    bool is_err() const noexcept { return state_.index() == 1; }
    explicit operator bool() const noexcept { return is_ok(); }

    T& value() & { return std::get<0>(checked(0, "called value() on an error")); }
    const T& value() const& { return std::get<0>(checked(0, "called value() on an error")); }
    T&& value() && { return std::get<0>(std::move(checked(0, "called value() on an error"))); }

    E& error() & { return std::get<1>(checked(1, "called error() on a value")); }
    const E& error() const& { return std::get<1>(checked(1, "called error() on a value")); }
    E&& error() && { return std::get<1>(std::move(checked(1, "called error() on a value"))); }

    // The value passed through `f`, or the error as it is.
    template <class F>
    auto map(F&& f) && -> Result<std::invoke_result_t<F, T&&>, E> {
        if (is_err()) return Err(std::move(*this).error());
        return Ok(std::invoke(std::forward<F>(f), std::move(*this).value()));
    }

    // What `f` makes of the value, a Result with the same error type, or the error as it is.
    template <class F>
        requires std::is_constructible_v<std::invoke_result_t<F, T&&>, Err<E>>
    auto and_then(F&& f) && -> std::invoke_result_t<F, T&&> {
        if (is_err()) return Err(std::move(*this).error());
        return std::invoke(std::forward<F>(f), std::move(*this).value());
    }

private:
    std::variant<T, E>& checked(std::size_t index, const char* message) {
        if (state_.index() != index) throw Panic(message);
        return state_;
    }
    const std::variant<T, E>& checked(std::size_t index, const char* message) const {
        if (state_.index() != index) throw Panic(message);
        return state_;
    }

    std::variant<T, E> state_;
};

}  // namespace torv
