#pragma once

#include <cstddef>

namespace torv::internal {

// Asks the system to back the whole 2 MiB pages inside [data, data + bytes) with huge pages,
// so that filling a large token queue takes a few hundred page faults instead of one per 4 KiB.
void advise_huge_pages(void* data, std::size_t bytes) noexcept;

}  // namespace torv::internal
