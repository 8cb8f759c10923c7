// Positions, spans and the error report on arbitrary bytes and offsets, against their contracts;
// the reports made with a line index of the input against those made by walking it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <torv/error.hpp>
#include <torv/iterators/line_index.hpp>
#include <torv/position.hpp>
#include <torv/span.hpp>

namespace {

enum class Rule : std::uint8_t { a, b };
std::string_view rule_name(Rule rule) { return rule == Rule::a ? "a" : "b"; }

void check(bool condition) {
    if (!condition) std::abort();
}

// Reads fuzzer-chosen numbers off the front of the data.
struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t take(std::size_t bound) {
        if (size == 0 || bound == 0) return 0;
        const std::size_t value = (static_cast<std::size_t>(data[0]) << 8 | (size > 1 ? data[1] : 0)) % bound;
        const std::size_t used = size > 1 ? 2 : 1;
        data += used, size -= used;
        return value;
    }
};

bool starts_at(std::string_view input, std::size_t at, std::string_view text) {
    return input.substr(at).starts_with(text);
}

void check_skip_until(std::string_view input, std::size_t from, const std::vector<std::string_view>& texts) {
    torv::Position position = *torv::Position::make(input, from);
    const bool found = position.skip_until(texts);
    check(position.pos() >= from && position.pos() <= input.size());
    bool has_empty = false;
    for (std::string_view text : texts) has_empty |= text.empty();
    if (has_empty || texts.size() > 3 || !torv::utf8::is_valid(input)) return;
    // The nearest offset at or after `from` where one of the texts begins.
    std::size_t nearest = input.size();
    bool any = false;
    for (std::size_t at = from; at < input.size() && !any; ++at) {
        for (std::string_view text : texts) {
            if (starts_at(input, at, text)) {
                nearest = at, any = true;
                break;
            }
        }
    }
    check(found == any);
    check(position.pos() == nearest);
}

// The report of each place, made once by walking the input and once with its line index,
// which must give the same.
void check_report(std::string_view input, std::size_t a, std::size_t b) {
    using Variant = torv::ErrorVariant<Rule>;
    const torv::LineIndex index(input);
    if (auto position = torv::Position::make(input, a)) {
        const auto [line, column] = position->line_col();
        check(line >= 1 && column >= 1);
        const std::string_view line_text = position->line_of();
        check(line_text.data() >= input.data() && line_text.data() + line_text.size() <= input.data() + input.size());
        const Variant variant = Variant::parsing({Rule::a}, {Rule::b});
        const std::string report = torv::Error<Rule>::new_from_pos(variant, *position).format();
        check(!report.empty());
        check(torv::Error<Rule>::new_from_pos(variant, *position, index).format() == report);
    }
    if (a > b) std::swap(a, b);
    if (auto span = torv::Span::make(input, a, b)) {
        const std::string report = torv::Error<Rule>::new_from_span(Variant::custom("message"), *span).format();
        check(!report.empty());
        check(torv::Error<Rule>::new_from_span(Variant::custom("message"), *span, index).format() == report);
        for (std::string_view line : span->lines()) check(line.size() <= input.size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader reader{data, size};
    const std::size_t text_count = 1 + reader.take(4);
    std::vector<std::size_t> lengths;
    for (std::size_t i = 0; i < text_count; ++i) lengths.push_back(reader.take(4));
    const std::size_t first = reader.take(1 << 16);
    const std::size_t second = reader.take(1 << 16);
    const std::string_view rest(reinterpret_cast<const char*>(reader.data), reader.size);

    // The first bytes of the rest are the texts to search for, the remainder is the input.
    std::vector<std::string_view> texts;
    std::size_t used = 0;
    for (std::size_t length : lengths) {
        const std::size_t take = std::min(length, rest.size() - used);
        texts.push_back(rest.substr(used, take));
        used += take;
    }
    const std::string input(rest.substr(used));
    const std::size_t a = first % (input.size() + 2);
    const std::size_t b = second % (input.size() + 2);

    const auto position = torv::Position::make(input, a);
    check(position.has_value() == (a <= input.size() && torv::utf8::is_char_boundary(input, a)));
    if (position) {
        check_skip_until(input, a, texts);
        torv::Position moved = *position;
        // Counts past eight, where runs of ASCII are skipped eight bytes at a time; the
        // character-by-character walk is the reference.
        const std::size_t count = b % 40;
        std::size_t walked = a;
        bool enough = true;
        for (std::size_t i = 0; i < count && enough; ++i) {
            enough = walked < input.size();
            if (enough) walked += torv::utf8::decode(input, walked).length;
        }
        check(moved.skip(count) == enough);
        check(moved.pos() == (enough ? walked : a));
        if (enough && torv::utf8::is_valid(input)) check(moved.skip_back(count) && moved.pos() == a);
        for (std::string_view text : texts) {
            torv::Position matched = *position;
            check(matched.match_string(text) == starts_at(input, a, text));
        }
    }
    check_report(input, a, b);
    return 0;
}
