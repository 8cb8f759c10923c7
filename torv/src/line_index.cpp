#include <torv/iterators/line_index.hpp>

#include <cstring>

namespace torv::iterators {

// A line feed is never part of a multi-byte UTF-8 sequence, so the bytes after the line feeds
// are exactly the character offsets after them.
void LineIndex::find_line_starts() const {
    line_starts_.push_back(0);
    const char* const begin = text_.data();
    const char* const end = begin + text_.size();
    for (const char* at = begin; at != end;) {
        const void* found = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
        if (found == nullptr) break;
        at = static_cast<const char*>(found) + 1;
        line_starts_.push_back(static_cast<std::size_t>(at - begin));
    }
}

}  // namespace torv::iterators
