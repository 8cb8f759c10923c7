#pragma once

#include <concepts>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Searches of a byte range for the first byte of a small set, or for the first byte outside
// it, sixteen bytes at a time where SSE2 is there. Inlined, so that where the set is known
// the bytes of it are constants. For the runtime's own scans and the grammar-language parser's.
namespace torv::internal::bytes {

// Whether a search stops at the first byte of its set or at the first byte outside it.
enum class Stop : std::uint8_t { at_member, at_other };

// The first byte in [p, end) at which a search over the bytes `set` stops, or end. The nearest
// sixteen bytes are looked at first, since what is searched for is mostly close; long runs go
// sixty-four bytes at a time.
template <Stop stop, std::same_as<char>... Set>
[[gnu::always_inline]] inline const char* find(const char* p, const char* end, Set... set) {
#if defined(__SSE2__)
    // 0xFF in each lane that holds a byte of the set.
    const auto members = [&](const char* at) __attribute__((always_inline)) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        __m128i found = _mm_setzero_si128();
        ((found = _mm_or_si128(found, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(set)))), ...);
        return found;
    };
    // A bit for each of the sixteen bytes at which the search stops.
    const auto stops = [&](const char* at) __attribute__((always_inline)) {
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(members(at)));
        return stop == Stop::at_member ? mask : mask ^ 0xFFFFu;
    };
    if (end - p >= 16) {
        if (const unsigned mask = stops(p); mask != 0) return p + __builtin_ctz(mask);
        p += 16;
    }
    while (end - p >= 64) {
        const std::uint64_t mask = std::uint64_t{stops(p)} | std::uint64_t{stops(p + 16)} << 16 |
                                   std::uint64_t{stops(p + 32)} << 32 | std::uint64_t{stops(p + 48)} << 48;
        if (mask != 0) return p + __builtin_ctzll(mask);
        p += 64;
    }
    while (end - p >= 16) {
        if (const unsigned mask = stops(p); mask != 0) return p + __builtin_ctz(mask);
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        if (((*p == set) || ...) == (stop == Stop::at_member)) return p;
    }
    return end;
}

}  // namespace torv::internal::bytes
