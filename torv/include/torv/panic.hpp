#pragma once

#include <exception>
#include <string>

namespace torv {

// A violated invariant or a failure of the derive, carrying its exact message.
class Panic : public std::exception {
public:
    explicit Panic(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& message() const noexcept { return message_; }

private:
    std::string message_;
};

// The panic raised when a view or a walk meets a value that its invariants exclude.
[[noreturn]] inline void unreachable() {
    throw Panic("internal error: entered unreachable code");
}

[[noreturn]] inline void unreachable(const std::string& detail) {
    throw Panic("internal error: entered unreachable code: " + detail);
}

}  // namespace torv
