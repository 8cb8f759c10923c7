#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace torv::iterators {

// The byte offsets at which the lines of a text start: 0, then the offset just after every
// line feed, ascending.
class LineIndex {
public:
    explicit LineIndex(std::string_view text);

    const std::vector<std::size_t>& line_starts() const noexcept { return line_starts_; }

private:
    std::vector<std::size_t> line_starts_;
};

}  // namespace torv::iterators

namespace torv {
using iterators::LineIndex;
}  // namespace torv
