#pragma once

// Counts every allocation of the program through operator new, so that a benchmark can read
// the count around the work it measures. It replaces the global operator new and delete: include
// it in one translation unit of a program only.
#include <cstddef>
#include <cstdlib>
#include <new>

inline std::size_t allocations = 0;

#if defined(__GNUC__) && !defined(__clang__)
// g++ takes the free() in a replaced operator delete for a mismatch with operator new.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
