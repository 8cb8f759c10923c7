#include <torv/iterators/token_queue.hpp>

#include <cstdint>
#include <mutex>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace torv::detail {

namespace {

// Storage from this size on is kept when dropped: below it the allocator keeps freed memory
// for reuse itself, above it the allocator maps fresh pages for each array.
constexpr std::size_t large = std::size_t{4} << 20;

// A kept storage serves a request of at least a quarter of its size, so that a small parse
// never holds on to the storage of a large one.
constexpr std::size_t most_kept_per_requested = 4;

// The one storage kept, shared by all threads; empty when data is null.
struct KeptStorage {
    std::mutex mutex;
    TokenStorage storage{nullptr, 0};
};

KeptStorage& kept() {
    // Never destroyed: queues may be dropped while the program exits.
    static KeptStorage* const kept = new KeptStorage;
    return *kept;
}

// Lets the system take back the whole pages inside the storage whenever it needs memory; until
// it does, they keep their contents and cost no fault when written again.
void release_pages_lazily(TokenStorage storage) noexcept {
#if defined(MADV_FREE)
    const std::uintptr_t page = 4096;
    const auto address = reinterpret_cast<std::uintptr_t>(storage.data);
    const std::uintptr_t begin = (address + page - 1) & ~(page - 1);
    const std::uintptr_t end = (address + storage.bytes) & ~(page - 1);
    if (end > begin) static_cast<void>(madvise(reinterpret_cast<void*>(begin), end - begin, MADV_FREE));
#else
    static_cast<void>(storage);
#endif
}

}  // namespace

TokenStorage allocate_token_storage(std::size_t bytes) {
    if (bytes >= large) {
        KeptStorage& k = kept();
        TokenStorage storage{nullptr, 0};
        {
            const std::lock_guard lock(k.mutex);
            if (k.storage.data != nullptr && k.storage.bytes >= bytes &&
                k.storage.bytes / most_kept_per_requested <= bytes)
                storage = std::exchange(k.storage, TokenStorage{nullptr, 0});
        }
        if (storage.data != nullptr) return storage;
    }
    return {::operator new(bytes), bytes};
}

void deallocate_token_storage(TokenStorage storage) noexcept {
    if (storage.bytes >= large) {
        release_pages_lazily(storage);
        KeptStorage& k = kept();
        {
            const std::lock_guard lock(k.mutex);
            std::swap(k.storage, storage);
        }
    }
    ::operator delete(storage.data);
}

}  // namespace torv::detail
