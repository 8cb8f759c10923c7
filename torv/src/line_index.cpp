#include <torv/iterators/line_index.hpp>

#include <algorithm>
#include <cstring>

#include <torv/utf8.hpp>

namespace torv::iterators {
namespace {

// In valid UTF-8, every byte that is not a continuation byte starts a character.
bool starts_character(char byte) { return !utf8::is_continuation(static_cast<unsigned char>(byte)); }

}  // namespace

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

void LineIndex::count_characters() const {
    characters_.valid = utf8::is_valid(text_);
    if (!characters_.valid) return;
    std::size_t count = 0;
    for (std::size_t block = 0; block < text_.size(); block += BLOCK) {
        characters_.before_block.push_back(count);
        const std::size_t end = std::min(block + BLOCK, text_.size());
        for (std::size_t at = block; at < end; ++at) count += starts_character(text_[at]);
    }
    characters_.before_block.push_back(count);
}

std::size_t LineIndex::characters_before(std::size_t pos) const {
    const std::vector<std::size_t>& before_block = characters().before_block;
    const std::size_t block = pos / BLOCK;
    std::size_t count = before_block[block];
    for (std::size_t at = block * BLOCK; at < pos; ++at) count += starts_character(text_[at]);
    return count;
}

std::size_t LineIndex::advance(std::size_t from, std::size_t count, std::size_t limit) const {
    const std::vector<std::size_t>& before_block = characters().before_block;
    const std::size_t target = characters_before(from) + count;
    // The character looked for starts in the last block with no more than `target` characters
    // before it, and not before `from`.
    const auto after = std::upper_bound(before_block.begin(), before_block.end(), target);
    std::size_t at = std::max(static_cast<std::size_t>(after - before_block.begin() - 1) * BLOCK, from);
    std::size_t seen = characters_before(at);
    for (; at < limit; ++at) {
        if (!starts_character(text_[at])) continue;
        if (seen == target) return at;
        ++seen;
    }
    return limit;
}

std::size_t LineIndex::line_start(std::size_t pos) const {
    const std::vector<std::size_t>& starts = line_starts();
    return *(std::upper_bound(starts.begin(), starts.end(), pos) - 1);
}

std::size_t LineIndex::line_end(std::size_t pos) const {
    const std::vector<std::size_t>& starts = line_starts();
    const auto after = std::upper_bound(starts.begin(), starts.end(), pos);
    return after == starts.end() ? text_.size() : *after;
}

std::pair<std::size_t, std::size_t> LineIndex::line_col(std::size_t pos) const {
    const std::vector<std::size_t>& starts = line_starts();
    const auto after = std::upper_bound(starts.begin(), starts.end(), pos);
    const std::size_t line = static_cast<std::size_t>(after - starts.begin());
    return {line, characters_between(*(after - 1), pos) + 1};
}

}  // namespace torv::iterators
