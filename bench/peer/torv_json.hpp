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

#include <torv/parser_state.hpp>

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

namespace rules {

using State = torv::ParserState<Rule>;
using torv::Atomicity;

inline bool value(State& state);

inline bool WHITESPACE(State& state) {
    return state.atomic(Atomicity::Atomic, [](State& s) {
        return s.match_string(" ") || s.match_string("\t") || s.match_string("\n") || s.match_string("\r");
    });
}

inline bool skip(State& state) {
    if (state.atomicity() != Atomicity::NonAtomic) return true;
    return state.repeat(WHITESPACE);
}

inline bool EOI(State& state) {
    return state.rule(Rule::EOI, [](State& s) { return s.end_of_input(); });
}

inline bool hex(State& state) {
    return state.match_range('0', '9') || state.match_range('a', 'f') || state.match_range('A', 'F');
}

inline bool digit(State& state) { return state.match_range('0', '9'); }

// The unescaped characters are the three ranges of RFC 8259 around '"' and '\'. Silent, so its
// sequences are non-atomic code; called only from atomic rules, where the skip does nothing.
inline bool char_(State& state) {
    return state.match_range(U'\u0020', U'\u0021') || state.match_range(U'\u0023', U'\u005B') ||
           state.match_range(U'\u005D', U'\U0010FFFF') || state.sequence([](State& s) {
        return s.match_string("\\") && skip(s) &&
               (s.match_string("\"") || s.match_string("\\") || s.match_string("/") || s.match_string("b") ||
                s.match_string("f") || s.match_string("n") || s.match_string("r") || s.match_string("t") ||
                s.sequence([](State& u) {
                    return u.match_string("u") && skip(u) && hex(u) && skip(u) && hex(u) && skip(u) && hex(u) &&
                           skip(u) && hex(u);
                }));
    });
}

// The body of `key` and `string`.
inline bool quoted(State& state) {
    return state.atomic(Atomicity::Atomic, [](State& s) {
        return s.sequence([](State& q) { return q.match_string("\"") && q.repeat(char_) && q.match_string("\""); });
    });
}

inline bool key(State& state) { return state.rule(Rule::key, quoted); }
inline bool string(State& state) { return state.rule(Rule::string, quoted); }

inline bool digits(State& state) { return digit(state) && state.repeat(digit); }

inline bool number(State& state) {
    return state.rule(Rule::number, [](State& s) {
        return s.atomic(Atomicity::Atomic, [](State& a) {
            return a.sequence([](State& n) {
                return n.optional([](State& o) { return o.match_string("-"); }) &&
                       (n.match_string("0") ||
                        n.sequence([](State& i) { return i.match_range('1', '9') && i.repeat(digit); })) &&
                       n.optional([](State& o) {
                           return o.sequence([](State& f) { return f.match_string(".") && digits(f); });
                       }) &&
                       n.optional([](State& o) {
                           return o.sequence([](State& e) {
                               return (e.match_string("e") || e.match_string("E")) &&
                                      e.optional([](State& g) { return g.match_string("+") || g.match_string("-"); }) &&
                                      digits(e);
                           });
                       });
            });
        });
    });
}

inline bool false_(State& state) {
    return state.rule(Rule::false_, [](State& s) { return s.match_string("false"); });
}
inline bool true_(State& state) {
    return state.rule(Rule::true_, [](State& s) { return s.match_string("true"); });
}
inline bool null(State& state) {
    return state.rule(Rule::null, [](State& s) { return s.match_string("null"); });
}

inline bool member(State& state) {
    return state.rule(Rule::member, [](State& s) {
        return s.sequence([](State& m) { return key(m) && skip(m) && m.match_string(":") && skip(m) && value(m); });
    });
}

// `item ~ ("," ~ item)*` of a non-atomic rule.
template <bool (*Item)(State&)>
bool separated(State& state) {
    return state.sequence([](State& s) {
        return Item(s) && skip(s) && s.sequence([](State& r) {
                   return r.optional([](State& o) {
                       const auto next = [](State& n) {
                           return n.sequence([](State& q) { return q.match_string(",") && skip(q) && Item(q); });
                       };
                       return next(o) && o.repeat([next](State& t) {
                                  return t.sequence([next](State& q) { return skip(q) && next(q); });
                              });
                   });
               });
    });
}

inline bool object(State& state) {
    return state.rule(Rule::object, [](State& s) {
        return s.sequence([](State& o) {
            return o.match_string("{") && skip(o) && o.optional(separated<member>) && skip(o) &&
                   o.match_string("}");
        });
    });
}

inline bool array(State& state) {
    return state.rule(Rule::array, [](State& s) {
        return s.sequence([](State& a) {
            return a.match_string("[") && skip(a) && a.optional(separated<value>) && skip(a) && a.match_string("]");
        });
    });
}

inline bool value(State& state) {
    return string(state) || number(state) || object(state) || array(state) || false_(state) || true_(state) ||
           null(state);
}

inline bool json(State& state) {
    return state.sequence([](State& s) { return s.start_of_input() && skip(s) && value(s) && skip(s) && EOI(s); });
}

}  // namespace rules

}  // namespace peer::torv_json
