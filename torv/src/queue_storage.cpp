#include <torv/internal/queue_storage.hpp>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace torv::internal {
namespace {

constexpr std::uintptr_t huge_page = std::uintptr_t{1} << 21;
constexpr std::uintptr_t page = std::uintptr_t{1} << 12;

// The whole pages of size `unit` inside [data, data + bytes), as (begin, length).
struct Pages {
    std::uintptr_t begin;
    std::size_t length;
};
Pages pages_inside(const void* data, std::size_t bytes, std::uintptr_t unit) noexcept {
    const auto address = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (address + unit - 1) & ~(unit - 1);
    const std::uintptr_t end = (address + bytes) & ~(unit - 1);
    return {begin, end > begin ? end - begin : 0};
}

// Asks the system to back the whole 2 MiB pages of a fresh block with huge pages, so that
// filling a large queue takes a few hundred page faults instead of one per 4 KiB. Only advice:
// without transparent huge pages the call fails and nothing changes.
void advise_huge_pages(const void* data, std::size_t bytes) noexcept {
#if defined(MADV_HUGEPAGE)
    const Pages pages = pages_inside(data, bytes, huge_page);
    if (pages.length != 0) static_cast<void>(madvise(reinterpret_cast<void*>(pages.begin), pages.length, MADV_HUGEPAGE));
#else
    static_cast<void>(data);
    static_cast<void>(bytes);
#endif
}

// Gives the pages of a block past its first `kept` bytes back to the system; they read as
// zeros when next touched. False where the system offers no way to.
bool release_pages_after(const QueueStorage& storage, std::size_t kept) noexcept {
#if defined(MADV_DONTNEED)
    const Pages pages = pages_inside(static_cast<const std::byte*>(storage.data) + kept, storage.bytes - kept, page);
    return pages.length == 0 || madvise(reinterpret_cast<void*>(pages.begin), pages.length, MADV_DONTNEED) == 0;
#else
    static_cast<void>(storage);
    static_cast<void>(kept);
    return false;
#endif
}

void free_storage(const QueueStorage& storage) noexcept {
    if (storage.data != nullptr) ::operator delete(storage.data);
}

// What a kept block counts against the process's bound: its pages past the bound are given
// back when it is kept.
std::size_t counted_bytes(const QueueStorage& storage) noexcept {
    return std::min(storage.bytes, kept_queue_storage_limit);
}

// The bytes kept by all threads.
std::atomic<std::size_t> kept_in_process{0};

// Changes the process's count from `old_bytes` to `new_bytes` kept by one thread, unless that
// would pass the bound.
bool recount(std::size_t old_bytes, std::size_t new_bytes) noexcept {
    std::size_t total = kept_in_process.load(std::memory_order_relaxed);
    do {
        if (total - old_bytes + new_bytes > kept_queue_storage_limit) return false;
    } while (!kept_in_process.compare_exchange_weak(total, total - old_bytes + new_bytes,
                                                    std::memory_order_relaxed));
    return true;
}

// The block this thread keeps. Trivially destructible, so that a queue dropped while the thread
// ends (by the destructor of another thread-local object) still finds it.
thread_local constinit QueueStorage kept{};
thread_local constinit bool thread_ending = false;

// Frees the kept block when the thread ends.
struct FreeKeptAtThreadEnd {
    FreeKeptAtThreadEnd() = default;
    FreeKeptAtThreadEnd(const FreeKeptAtThreadEnd&) = delete;
    FreeKeptAtThreadEnd& operator=(const FreeKeptAtThreadEnd&) = delete;
    ~FreeKeptAtThreadEnd() {
        thread_ending = true;
        kept_in_process.fetch_sub(counted_bytes(kept), std::memory_order_relaxed);
        free_storage(std::exchange(kept, {}));
    }
};

}  // namespace

QueueStorage take_queue_storage(std::size_t bytes) {
    if (kept.data != nullptr && kept.bytes >= bytes) {
        kept_in_process.fetch_sub(counted_bytes(kept), std::memory_order_relaxed);
        return std::exchange(kept, {});
    }
    QueueStorage storage{::operator new(bytes), bytes};
    advise_huge_pages(storage.data, storage.bytes);
    return storage;
}

void return_queue_storage(QueueStorage storage) noexcept {
    if (storage.data == nullptr) return;
    if (thread_ending || (kept.data != nullptr && kept.bytes >= storage.bytes)) {
        free_storage(storage);
        return;
    }
    thread_local FreeKeptAtThreadEnd free_at_thread_end;
    static_cast<void>(free_at_thread_end);
    const bool trimmed =
        storage.bytes <= kept_queue_storage_limit || release_pages_after(storage, kept_queue_storage_limit);
    if (!trimmed || !recount(counted_bytes(kept), counted_bytes(storage))) {
        free_storage(storage);
        return;
    }
    free_storage(std::exchange(kept, storage));
}

void free_queue_storage(QueueStorage storage) noexcept { free_storage(storage); }

QueueStorage kept_queue_storage() noexcept { return kept; }

std::size_t kept_queue_storage_bytes() noexcept { return kept_in_process.load(std::memory_order_relaxed); }

}  // namespace torv::internal
