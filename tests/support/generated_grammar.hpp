#pragma once

#include <cstddef>
#include <string>

// A grammar of `rules` rules of the usual shapes: sequences of literals and references, choices,
// repetitions, options, lookaheads and built-ins, each rule referring to a few later ones, with
// WHITESPACE and COMMENT.
inline std::string generated_grammar(std::size_t rules) {
    std::string text = "WHITESPACE = _{ \" \" | \"\\t\" }\nCOMMENT = _{ \"//\" ~ (!NEWLINE ~ ANY)* }\n";
    const auto name = [&](std::size_t i) {
        std::string n = "r";
        n += std::to_string(i % rules);
        return n;
    };
    for (std::size_t i = 0; i < rules; ++i) {
        text += name(i);
        switch (i % 4) {
            case 0:
                text += " = { \"k\" ~ " + name(i + 1) + "? ~ (\",\" ~ " + name(i + 2) + ")* }\n";
                break;
            case 1: text += " = { " + name(i + 1) + " | " + name(i + 2) + " | ASCII_DIGIT+ }\n"; break;
            case 2: text += " = @{ (ASCII_ALPHA | \"_\") ~ (ASCII_ALPHANUMERIC | \"_\")* }\n"; break;
            default: text += " = _{ !\"x\" ~ " + name(i + 1) + " ~ ^\"end\" ~ '0'..'9' }\n"; break;
        }
    }
    return text;
}
