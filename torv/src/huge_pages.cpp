/*
 * Asks the system to back the 2 MiB pages lying wholly inside a block with huge pages.
 */
#include <torv/internal/huge_pages.hpp>

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace torv::internal {

void advise_huge_pages(void* data, std::size_t bytes) noexcept {
#if defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t huge_page = std::uintptr_t{1} << 21;
    const auto address = reinterpret_cast<std::uintptr_t>(data);
    // Rounding begin up and end down keeps neighbouring memory out: 3 MiB starting at address 1
    // MiB gives 2 MiB to 4 MiB, one page.
    const std::uintptr_t begin = (address + huge_page - 1) & ~(huge_page - 1);
    const std::uintptr_t end = (address + bytes) & ~(huge_page - 1);
    // Only advice: without transparent huge pages the call fails and nothing changes.
    if (end > begin) static_cast<void>(madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE));
#else
    static_cast<void>(data);
    static_cast<void>(bytes);
#endif
}

}  // namespace torv::internal
