#pragma once

// A JSON parser on the torv runtime, written by hand as torv's generator emits the code of this
// grammar after its optimizer (right-nested chains, `e+` unrolled to `e ~ e*`, the implicit
// skip between the items of non-atomic sequences and repetitions):
//
//   WHITESPACE = _{ " " | "\t" | "\n" | "\r" }
//   json       = _{ SOI ~ value ~ EOI }
//   value      = _{ string | number | object | array | false_ | true_ | null }
//   object     =  { "{" ~ (member ~ ("," ~ member)*)? ~ "}" }
//   member     =  { key ~ ":" ~ value }
//   array      =  { "[" ~ (value ~ ("," ~ value)*)? ~ "]" }
//   key        = @{ "\"" ~ char* ~ "\"" }
//   string     = @{ "\"" ~ char* ~ "\"" }
//   char       = _{ '\u{20}'..'\u{21}' | '\u{23}'..'\u{5B}' | '\u{5D}'..'\u{10FFFF}'
//                 | "\\" ~ ("\"" | "\\" | "/" | "b" | "f" | "n" | "r" | "t" | "u" ~ hex ~ hex ~ hex ~ hex) }
//   hex        = _{ '0'..'9' | 'a'..'f' | 'A'..'F' }
//   number     = @{ "-"? ~ ("0" | '1'..'9' ~ digit*) ~ ("." ~ digit+)? ~ (("e" | "E") ~ ("+" | "-")? ~ digit+)? }
//   digit      = _{ '0'..'9' }
//   false_     =  { "false" }
//   true_      =  { "true" }
//   null       =  { "null" }
//
// It accepts exactly RFC 8259 JSON, as PEGTL's JSON grammar does.

#include <cstdint>
#include <string_view>

#include <torv/error.hpp>
#include <torv/iterators/pairs.hpp>
#include <torv/result.hpp>

namespace peer::torv_json {

enum class Rule : std::uint8_t {
    EOI, WHITESPACE, json, value, object, member, array, key, string, char_, hex, number, digit, false_, true_, null
};

constexpr std::string_view rule_name(Rule rule) {
    constexpr std::string_view names[] = {"EOI",   "WHITESPACE", "json", "value",  "object", "member",
                                          "array", "key",        "string", "char", "hex",    "number",
                                          "digit", "false_",     "true_",  "null"};
    return names[static_cast<std::uint8_t>(rule)];
}

// Parses a whole JSON text: the pairs of its values, or the error at the farthest rule attempt.
torv::Result<torv::Pairs<Rule>, torv::Error<Rule>> parse(std::string_view text);

}  // namespace peer::torv_json
