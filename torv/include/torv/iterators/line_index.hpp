#pragma once

#include <cstddef>
#include <mutex>
#include <string_view>
#include <vector>

namespace torv::iterators {

// The byte offsets at which the lines of a text start: 0, then the offset just after every
// line feed, ascending. They are found when first asked for, once, and most parses never ask;
// the text is borrowed until then, as the views that share the index borrow their input.
class LineIndex {
public:
    explicit LineIndex(std::string_view text) : text_(text) {}

    const std::vector<std::size_t>& line_starts() const {
        std::call_once(found_, [this] { find_line_starts(); });
        return line_starts_;
    }

private:
    void find_line_starts() const;

    std::string_view text_;
    mutable std::once_flag found_;
    mutable std::vector<std::size_t> line_starts_;
};

}  // namespace torv::iterators

namespace torv {
using iterators::LineIndex;
}  // namespace torv
