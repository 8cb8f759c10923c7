// The rule functions of the JSON grammar in torv_json.hpp, in a unit of their own as a generated
// parser would be.

#include "torv_json.hpp"

#include <torv/parser_state.hpp>
#include <torv/state.hpp>

namespace peer::torv_json {

namespace rules {
namespace {

using State = torv::ParserState<Rule>;
using torv::Atomicity;

bool value(State& state);

bool WHITESPACE(State& state) {
    return state.atomic(Atomicity::Atomic, [](State& s) {
        return s.match_string(" ") || s.match_string("\t") || s.match_string("\n") || s.match_string("\r");
    });
}

bool skip(State& state) {
    if (state.atomicity() != Atomicity::NonAtomic) return true;
    return state.repeat(WHITESPACE);
}

bool EOI(State& state) {
    return state.rule(Rule::EOI, [](State& s) { return s.end_of_input(); });
}

bool hex(State& state) {
    return state.match_range('0', '9') || state.match_range('a', 'f') || state.match_range('A', 'F');
}

bool digit(State& state) { return state.match_range('0', '9'); }

// The unescaped characters are the three ranges of RFC 8259 around '"' and '\'. Silent, so its
// sequences are non-atomic code; called only from atomic rules, where the skip does nothing.
bool char_(State& state) {
    return state.match_range(U'\u0020', U'\u0021') || state.match_range(U'\u0023', U'\u005B') ||
           state.match_range(U'\u005D', U'\U0010FFFF') || state.sequence([](State& s) {
               return s.match_string("\\") && skip(s) &&
                      (s.match_string("\"") || s.match_string("\\") || s.match_string("/") ||
                       s.match_string("b") || s.match_string("f") || s.match_string("n") || s.match_string("r") ||
                       s.match_string("t") || s.sequence([](State& u) {
                           return u.match_string("u") && skip(u) && hex(u) && skip(u) && hex(u) && skip(u) &&
                                  hex(u) && skip(u) && hex(u);
                       }));
           });
}

// The body of `key` and `string`.
bool quoted(State& state) {
    return state.atomic(Atomicity::Atomic, [](State& s) {
        return s.sequence([](State& q) { return q.match_string("\"") && q.repeat(char_) && q.match_string("\""); });
    });
}

bool key(State& state) { return state.rule(Rule::key, quoted); }
bool string(State& state) { return state.rule(Rule::string, quoted); }

bool digits(State& state) { return digit(state) && state.repeat(digit); }

bool number(State& state) {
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

bool false_(State& state) {
    return state.rule(Rule::false_, [](State& s) { return s.match_string("false"); });
}
bool true_(State& state) {
    return state.rule(Rule::true_, [](State& s) { return s.match_string("true"); });
}
bool null(State& state) {
    return state.rule(Rule::null, [](State& s) { return s.match_string("null"); });
}

bool member(State& state) {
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

bool object(State& state) {
    return state.rule(Rule::object, [](State& s) {
        return s.sequence([](State& o) {
            return o.match_string("{") && skip(o) && o.optional(separated<member>) && skip(o) &&
                   o.match_string("}");
        });
    });
}

bool array(State& state) {
    return state.rule(Rule::array, [](State& s) {
        return s.sequence([](State& a) {
            return a.match_string("[") && skip(a) && a.optional(separated<value>) && skip(a) && a.match_string("]");
        });
    });
}

bool value(State& state) {
    return string(state) || number(state) || object(state) || array(state) || false_(state) || true_(state) ||
           null(state);
}

bool json(State& state) {
    return state.sequence([](State& s) { return s.start_of_input() && skip(s) && value(s) && skip(s) && EOI(s); });
}

}  // namespace
}  // namespace rules

torv::Result<torv::Pairs<Rule>, torv::Error<Rule>> parse(std::string_view text) {
    return torv::state<Rule>(text, [](rules::State& state) { return rules::json(state); });
}

}  // namespace peer::torv_json
