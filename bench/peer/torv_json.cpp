// The rule functions of the JSON grammar in torv_json.hpp, in a unit of their own as a generated
// parser would be, each a template over the state so that a parse runs first on a lean one, and
// declared inline, as the generated rule functions are.

#include "torv_json.hpp"

#include <torv/parser_state.hpp>
#include <torv/state.hpp>

namespace peer::torv_json {

namespace rules {
namespace {

using torv::Atomicity;

// Declared ahead because the grammar is recursive: `member` calls `value`, which reaches `member`
// again through `object`. Each nesting level of the text therefore adds a level of C++ calls.
template <class State>
inline bool value(State& state);

template <class State>
inline bool WHITESPACE(State& state) {
    return state.atomic(Atomicity::Atomic, [](auto& s) {
        return s.match_string(" ") || s.match_string("\t") || s.match_string("\n") || s.match_string("\r");
    });
}

template <class State>
inline bool skip(State& state) {
    if (state.atomicity() != Atomicity::NonAtomic) return true;
    return state.repeat(WHITESPACE<State>);
}

template <class State>
inline bool EOI(State& state) {
    // The end of the input makes a pair of its own, matching the `EOI` token selected on the PEGTL
    // side; without it the counts would differ.
    return state.rule(Rule::EOI, [](auto& s) { return s.end_of_input(); });
}

template <class State>
inline bool hex(State& state) {
    return state.match_range('0', '9') || state.match_range('a', 'f') || state.match_range('A', 'F');
}

template <class State>
inline bool digit(State& state) { return state.match_range('0', '9'); }

// The unescaped characters are the three ranges of RFC 8259 around '"' and '\'. Silent, so its
// sequences are non-atomic code; called only from atomic rules, where the skip does nothing.
template <class State>
inline bool char_(State& state) {
    // The gaps between the ranges are U+0022 and U+005C, so a bare quote ends the string and a
    // backslash must start an escape. Characters below U+0020 are in no range, so a raw line break
    // is rejected.
    return state.match_range(U'\u0020', U'\u0021') || state.match_range(U'\u0023', U'\u005B') ||
           state.match_range(U'\u005D', U'\U0010FFFF') || state.sequence([](auto& s) {
               return s.match_string("\\") && skip(s) &&
                      (s.match_string("\"") || s.match_string("\\") || s.match_string("/") ||
                       s.match_string("b") || s.match_string("f") || s.match_string("n") || s.match_string("r") ||
                       s.match_string("t") || s.sequence([](auto& u) {
                           return u.match_string("u") && skip(u) && hex(u) && skip(u) && hex(u) && skip(u) &&
                                  hex(u) && skip(u) && hex(u);
                       }));
           });
}

// The body of `key` and `string`.
template <class State>
inline bool quoted(State& state) {
    return state.atomic(Atomicity::Atomic, [](auto& s) {
        // The repetition needs no lookahead for the closing quote, since `char_` refuses a bare
        // one. In `"a\"b"` the inner quote is taken together with its backslash, and the last one
        // ends the loop.
        return s.sequence(
            [](auto& q) { return q.match_string("\"") && q.repeat(char_<State>) && q.match_string("\""); });
    });
}

template <class State>
inline bool key(State& state) { return state.rule(Rule::key, quoted<State>); }
template <class State>
inline bool string(State& state) { return state.rule(Rule::string, quoted<State>); }

// At least one digit. It opens no sequence itself; its callers in `number` wrap it in one.
template <class State>
inline bool digits(State& state) { return digit(state) && state.repeat(digit<State>); }

template <class State>
inline bool number(State& state) {
    return state.rule(Rule::number, [](auto& s) {
        return s.atomic(Atomicity::Atomic, [](auto& a) {
            return a.sequence([](auto& n) {
                // `-12.5e+3` is taken as `-`, `12`, `.5` and `e+3`. A leading zero stands alone:
                // in `012` only `0` is matched, and the parse then fails on the `1` that follows.
                return n.optional([](auto& o) { return o.match_string("-"); }) &&
                       (n.match_string("0") ||
                        n.sequence([](auto& i) { return i.match_range('1', '9') && i.repeat(digit<State>); })) &&
                       n.optional([](auto& o) {
                           return o.sequence([](auto& f) { return f.match_string(".") && digits(f); });
                       }) &&
                       n.optional([](auto& o) {
                           return o.sequence([](auto& e) {
                               return (e.match_string("e") || e.match_string("E")) &&
                                      e.optional([](auto& g) { return g.match_string("+") || g.match_string("-"); }) &&
                                      digits(e);
                           });
                       });
            });
        });
    });
}

template <class State>
inline bool false_(State& state) {
    return state.rule(Rule::false_, [](auto& s) { return s.match_string("false"); });
}
template <class State>
inline bool true_(State& state) {
    return state.rule(Rule::true_, [](auto& s) { return s.match_string("true"); });
}
template <class State>
inline bool null(State& state) {
    return state.rule(Rule::null, [](auto& s) { return s.match_string("null"); });
}

template <class State>
inline bool member(State& state) {
    return state.rule(Rule::member, [](auto& s) {
        return s.sequence([](auto& m) { return key(m) && skip(m) && m.match_string(":") && skip(m) && value(m); });
    });
}

// `item ~ ("," ~ item)*` of a non-atomic rule.
template <class State, bool (*Item)(State&)>
inline bool separated(State& state) {
    return state.sequence([](auto& s) {
        // A trailing comma is not accepted: in `[1,]` the item after the comma fails, the sequence
        // is undone, and the closing bracket is then tried against the comma.
        return Item(s) && skip(s) && s.sequence([](auto& r) {
                   return r.optional([](auto& o) {
                       const auto next = [](auto& n) {
                           return n.sequence([](auto& q) { return q.match_string(",") && skip(q) && Item(q); });
                       };
                       // The first `next` needs no skip, as one has just run. Later rounds skip
                       // inside their own sequence, so blanks before a failed round are given back
                       // and the caller's skip takes them.
                       return next(o) && o.repeat([next](auto& t) {
                                  return t.sequence([next](auto& q) { return skip(q) && next(q); });
                              });
                   });
               });
    });
}

template <class State>
inline bool object(State& state) {
    return state.rule(Rule::object, [](auto& s) {
        return s.sequence([](auto& o) {
            // The optional part lets `{}` and `{ }` match with no members.
            return o.match_string("{") && skip(o) && o.optional(separated<State, member<State>>) && skip(o) &&
                   o.match_string("}");
        });
    });
}

template <class State>
inline bool array(State& state) {
    return state.rule(Rule::array, [](auto& s) {
        return s.sequence([](auto& a) {
            return a.match_string("[") && skip(a) && a.optional(separated<State, value<State>>) && skip(a) &&
                   a.match_string("]");
        });
    });
}

template <class State>
inline bool value(State& state) {
    // The alternatives start with different characters, so their order changes only how many are
    // tried first, not the result. `value` makes no pair itself; the chosen alternative does.
    return string(state) || number(state) || object(state) || array(state) || false_(state) || true_(state) ||
           null(state);
}

template <class State>
inline bool json(State& state) {
    // No rule is opened here, so the whole document adds no pair, just as `document` is unselected
    // for PEGTL. Blanks around the value are skipped, and any other trailing text makes `EOI`
    // fail.
    return state.sequence([](auto& s) { return s.start_of_input() && skip(s) && value(s) && skip(s) && EOI(s); });
}

}  // namespace
}  // namespace rules

torv::Result<torv::Pairs<Rule>, torv::Error<Rule>> parse(std::string_view text) {
    // The lambda is generic so that the rules are instantiated for whichever state type it is
    // handed.
    return torv::state<Rule>(text, [](auto& state) { return rules::json(state); });
}

}  // namespace peer::torv_json
