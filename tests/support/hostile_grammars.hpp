#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Grammars that are large or hostile in one way each, for the front end's scale tests and its
// benchmark: their cost must grow with their size.
namespace hostile_grammars {

// `count` items made by `item(i)`, joined by `separator`.
template <class Item>
std::string joined(std::size_t count, std::string_view separator, Item&& item) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) out += separator;
        out += item(i);
    }
    return out;
}

// `prefix` followed by the number `i`.
inline std::string numbered(std::string_view prefix, std::size_t i) {
    std::string text(prefix);
    text += std::to_string(i);
    return text;
}

// `count` lines `a = { "x" }`: every line but the first defines `a` again.
inline std::string duplicate_definitions(std::size_t count) {
    return joined(count, "\n", [](std::size_t) { return "a = { \"x\" }"; });
}

// One line `a = { u0 ~ u1 ~ ... }` of `count` undefined names.
inline std::string undefined_names_on_one_line(std::size_t count) {
    return "a = { " + joined(count, " ~ ", [](std::size_t i) { return numbered("u", i); }) + " }";
}

// An atomic skip pattern over `r0`, where each of `r0` to `r<links - 1>` is the choice of the
// next one twice, and `r<links>` the literal x: r0 stands for 2^links strings.
inline std::string doubling_skip(std::size_t links) {
    std::string text = "a = @{ (!r0 ~ ANY)* }\n";
    for (std::size_t i = 0; i < links; ++i) {
        const std::string next = numbered("r", i + 1);
        text += numbered("r", i) + " = { " + next + " | " + next + " }\n";
    }
    return text + numbered("r", links) + " = { \"x\" }\n";
}

// A rule whose body is a flat chain of `count` literals joined by `separator` (" | " or " ~ ").
inline std::string flat_chain(std::size_t count, std::string_view separator) {
    const auto literal = [](std::size_t i) {
        std::string text = numbered("\"k", i);
        text += '"';
        return text;
    };
    return "a = { " + joined(count, separator, literal) + " }\n";
}

}  // namespace hostile_grammars
