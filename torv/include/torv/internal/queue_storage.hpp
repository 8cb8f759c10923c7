#pragma once

#include <cstddef>

namespace torv::internal {

// A block of memory for the tokens of a queue, and its size in bytes.
struct QueueStorage {
    void* data = nullptr;
    std::size_t bytes = 0;
};

// The most bytes of queue storage that the threads of a process keep, together, for their next
// parses once the queues that used them are dropped. Fresh pages cost a large parse a fault and
// a clearing each (a fifth of the time of a parse that queues 130 MB, more where the host takes
// freed memory back), so the storage of one such parse is worth keeping; 256 MiB holds the
// queue of some 8 million pairs (the queue of a JSON document of about 48 MiB), and bounds what
// a process that once parsed a large input keeps of it. Of a larger block the pages past the
// bound go back to the system at once.
inline constexpr std::size_t kept_queue_storage_limit = std::size_t{256} << 20;

// At least `bytes` bytes for a queue: the block this thread kept when it is large enough, else a
// fresh one, with huge pages advised for it.
QueueStorage take_queue_storage(std::size_t bytes);

// Takes back the storage of a queue that is dropped. The thread keeps the larger of it and the
// block it kept before, where the process's bound allows; what it does not keep is freed.
void return_queue_storage(QueueStorage storage) noexcept;

// Frees storage that a queue has outgrown.
void free_queue_storage(QueueStorage storage) noexcept;

// For tests: the block this thread keeps, and the bytes the process counts as kept.
QueueStorage kept_queue_storage() noexcept;
std::size_t kept_queue_storage_bytes() noexcept;

}  // namespace torv::internal
