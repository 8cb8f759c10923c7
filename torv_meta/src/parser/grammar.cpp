#include <torv_meta/parser/grammar.hpp>

#include <algorithm>
#include <array>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include <torv/internal/byte_search.hpp>
#include <torv/internal/shortcuts.hpp>
#include <torv/parser.hpp>
#include <torv/parser_state.hpp>
#include <torv/position.hpp>
#include <torv/state.hpp>

#include "grammar_rules.hpp"

namespace torv_meta::parser::grammar {

std::string_view rule_name(Rule rule) noexcept {
#define TORV_META_RULE_NAME(name) #name,
    static constexpr std::array<std::string_view, rule_count> names = {
        TORV_META_GRAMMAR_RULES(TORV_META_RULE_NAME)};
#undef TORV_META_RULE_NAME
    return names[static_cast<std::size_t>(rule)];
}

namespace {

using torv::Atomicity;
using torv::internal::advance_to;

// Runs `body` one level deeper; the level begins at byte offset `start`. Once the limit has
// been crossed, every level fails at once, so that the parse unwinds without descending again;
// TorvParser::parse reports the place in place of the parse's own result.
template <class State, class F>
bool nested(Nested kind, std::size_t start, State& state, F&& body) {
    ParseContext& context = state.context();
    std::size_t& depth = context.depths[static_cast<std::size_t>(kind)];
    if (context.crossed_at) return false;
    if (depth == max_nesting_depth) {
        context.crossed_at = start;
        context.crossed_by = kind;
        return false;
    }
    ++depth;
    if (kind == Nested::block_comment)
        context.deepest_comment = std::max(context.deepest_comment, depth);
    const bool matched = body(state);
    --depth;
    return matched;
}

std::string nesting_message(Nested kind) {
    const char* what = kind == Nested::expression ? "expressions" : "block comments";
    return std::string(what) + " nested deeper than " + std::to_string(max_nesting_depth) +
           " levels";
}

// Whether the rules take no shortcut on `State`: those of a plain parse.
template <class State>
constexpr bool takes_no_shortcut =
    std::is_same_v<std::remove_cvref_t<decltype(std::declval<const State&>().context())>, PlainContext>;

// Where a parse's attempts go unrecorded and no call limit counts its calls, nothing shows
// how the parse got to its tokens but the tokens themselves. There the rules below take
// shortcuts that end in the same place and make the same tokens as their programs, which run
// in full everywhere else so that the record and the count stay exact.
template <class State>
[[gnu::always_inline]] inline bool unobserved(const State& state) {
    if constexpr (takes_no_shortcut<State>) return false;
    return torv::internal::only_tokens_observed(state);
}

// Whether the combinator calls of a parse go unobserved: no call limit counts them and no
// detailed record notes the literals they try. Reading a block comment again in fewer calls
// changes nothing else, so there its outcome may be kept.
template <class State>
[[gnu::always_inline]] inline bool calls_unobserved(const State& state) {
    return !state.parse_attempts().enabled && !state.call_limit_tracker().depth_and_limit();
}

// The one form of a rule with a shortcut: `program` is the rule as its grammar reads it, and
// `shortcut` runs in its place where nothing but the tokens is observed (and, for a shortcut
// that skips nothing between its items, only where the parse is atomic). A shortcut ends
// where the program ends, with the same tokens. (A rule written `may_begin(...) && program`
// takes no shortcut: there the program is only left out where it cannot match.)
enum class Holds : std::uint8_t { always, when_atomic };

template <Holds holds = Holds::always, class State, class Program, class Shortcut>
[[gnu::always_inline]] inline bool with_shortcut(State& state, Program&& program,
                                                 Shortcut&& shortcut) {
    if (unobserved(state) && (holds == Holds::always || state.atomicity() == Atomicity::Atomic))
        return shortcut(state);
    return program(state);
}

using torv::internal::bytes::Stop;

// The offset of the first byte from `at` on where a search over `set` stops, or the end.
template <Stop stop, char... set>
[[gnu::always_inline]] inline std::size_t scan(std::string_view input, std::size_t at) {
    const char* const end = input.data() + input.size();
    return static_cast<std::size_t>(
        torv::internal::bytes::find<stop>(input.data() + at, end, set...) - input.data());
}

// Where nothing is observed, `skip_until` of texts that each begin with one of the bytes
// `firsts`: moves to the first offset holding one of them where `begins_text` finds a text
// beginning, or to the end of the input; matches.
template <char... firsts, class State, class BeginsText>
bool skip_to(State& state, BeginsText begins_text) {
    const std::string_view input = state.position().input();
    std::size_t at = state.position().pos();
    while ((at = scan<Stop::at_member, firsts...>(input, at)) < input.size() &&
           !begins_text(input, at))
        ++at;
    return advance_to(state, at);
}

// The same for `skip_until({"\n", "\r\n"})`.
template <class State>
bool skip_to_line_end(State& state) {
    return skip_to<'\n', '\r'>(state, [](std::string_view input, std::size_t at) {
        return input[at] == '\n' || (at + 1 < input.size() && input[at + 1] == '\n');
    });
}

// Whether an attempt whose matches all begin with a byte that `begins` accepts may match
// here. An attempt that cannot fails without a trace, so where nothing is observed it is left
// out.
template <class State, std::predicate<unsigned char> Begins>
[[gnu::always_inline]] inline bool may_begin(const State& state, Begins begins) {
    if (!unobserved(state)) return true;
    const std::string_view input = state.position().input();
    const std::size_t pos = state.position().pos();
    return pos < input.size() && begins(static_cast<unsigned char>(input[pos]));
}

// The bytes that the matches of rules tried from more than one place can begin with.
namespace firsts {
constexpr std::string_view modifier = "_@$!";
constexpr std::string_view tag = "#";
constexpr std::string_view prefix_operator = "&!";
constexpr std::string_view infix_operator = "~|";
constexpr std::string_view postfix_operator = "?*+{";
constexpr std::string_view comment_or_doc = "/";
}  // namespace firsts

// The same, for an attempt whose matches begin with one of the bytes of `firsts`.
template <class State>
[[gnu::always_inline]] inline bool may_begin(const State& state, std::string_view firsts) {
    return may_begin(state, [firsts](unsigned char next) __attribute__((always_inline)) {
        for (const char first : firsts)
            if (next == static_cast<unsigned char>(first)) return true;
        return false;
    });
}

}  // namespace

namespace rules {

namespace hidden {

namespace {

// Whether a skip may match something that begins with `c`: whitespace or a comment.
constexpr auto may_begin_skip = [](unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '/';
};

// `WHITESPACE*` where nothing is observed: " ", "\t", "\n" or "\r\n", each a character of its
// own, read in one step.
template <class State>
bool skip_whitespace(State& state) {
    const std::string_view input = state.position().input();
    std::size_t pos = state.position().pos();
    while ((pos = scan<Stop::at_other, ' ', '\t', '\n'>(input, pos)) + 1 < input.size() &&
           input[pos] == '\r' && input[pos + 1] == '\n')
        pos += 2;
    return advance_to(state, pos);
}

// The implicit skip between the items of non-atomic rules:
// `WHITESPACE* ~ (COMMENT ~ WHITESPACE*)*`.
template <class State>
bool skip_in_full(State& state) {
    return with_shortcut(
        state,
        [](auto& s) {
            return s.sequence([](auto& t) {
                return t.repeat(visible::WHITESPACE<State>) && t.repeat([](auto& u) {
                    return u.sequence([](auto& v) {
                        return visible::COMMENT(v) && v.repeat(visible::WHITESPACE<State>);
                    });
                });
            });
        },
        // A COMMENT that fails moves nothing, so the sequences around it undo nothing.
        [](auto& s) {
            do {
                static_cast<void>(skip_whitespace(s));
            } while (may_begin(s, firsts::comment_or_doc) && visible::COMMENT(s));
            return true;
        });
}

// The combinator calls of the skip's program where neither whitespace nor a comment begins,
// counted once by running it so on a state that counts its calls.
std::size_t empty_skip_calls() {
    static const std::size_t calls = [] {
        State counting("",
                       torv::ParseSettings{.call_limit = std::numeric_limits<std::size_t>::max(),
                                           .error_detail = false},
                       torv::Attempts::Unrecorded);
        static_cast<void>(skip_in_full(counting));
        return counting.call_limit_tracker().depth_and_limit()->first;
    }();
    return calls;
}

// Counts the calls of a skip that can match nothing here, and says whether it did. It leaves
// the skip to run in full where something may begin, where the call limit would be reached
// within it (so that it is reached at the same call), and where the detailed record wants
// the literals the skip tries.
template <class State>
[[gnu::always_inline]] inline bool skipped_nothing(State& state) {
    const std::string_view input = state.position().input();
    const std::size_t pos = state.position().pos();
    if (pos < input.size() && may_begin_skip(static_cast<unsigned char>(input[pos]))) return false;
    if (unobserved(state)) return true;
    if (state.parse_attempts().enabled) return false;
    const auto calls = state.call_limit_tracker().depth_and_limit();
    const std::size_t skip_calls = empty_skip_calls();
    if (calls && calls->second - calls->first < skip_calls) return false;
    for (std::size_t i = 0; i < skip_calls; ++i) static_cast<void>(state.inc_call_check_limit());
    return true;
}

// Where nothing is observed, a skip of the one space that stands before what no skip begins
// with, the commonest skip of all.
template <class State>
[[gnu::always_inline]] inline bool skipped_one_space(State& state) {
    const std::string_view input = state.position().input();
    const std::size_t pos = state.position().pos();
    return input.size() - pos >= 2 && input[pos] == ' ' &&
           !may_begin_skip(static_cast<unsigned char>(input[pos + 1])) && unobserved(state) &&
           state.skip(1);
}

// Inlined where the rules below skip, so that a skip of nothing, or of one space, costs no
// call.
template <class State>
[[gnu::always_inline]] inline bool skip_inline(State& state) {
    if (state.atomicity() != Atomicity::NonAtomic) return true;
    return skipped_nothing(state) || skipped_one_space(state) || skip_in_full(state);
}

}  // namespace

template <class State>
bool skip(State& state) { return skip_inline(state); }

}  // namespace hidden

namespace visible {

namespace {

template <class State>
[[gnu::always_inline]] inline bool skip(State& state) { return hidden::skip_inline(state); }

// Byte classes, as objects so that they inline where they are passed.
constexpr auto is_alpha = [](unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; };
constexpr auto is_digit = [](unsigned char c) { return c >= '0' && c <= '9'; };
constexpr auto begins_identifier = [](unsigned char c) { return c == '_' || is_alpha(c); };
constexpr auto continues_identifier = [](unsigned char c) {
    return begins_identifier(c) || is_digit(c);
};

// The offset of the first byte from `at` on that `continues` does not accept, or the end.
template <std::predicate<unsigned char> Continues>
std::size_t end_of_run(std::string_view input, std::size_t at, Continues continues) {
    while (at < input.size() && continues(static_cast<unsigned char>(input[at]))) ++at;
    return at;
}

// Moves past the bytes from here on that `continues` accepts, all ASCII; always matches.
template <class State, std::predicate<unsigned char> Continues>
bool skip_while(State& state, Continues continues) {
    const std::string_view input = state.position().input();
    return advance_to(state, end_of_run(input, state.position().pos(), continues));
}

// `e*` inside a non-atomic rule: the implicit skip runs before each repetition after the
// first and is undone with it when that repetition fails.
template <class State, class E>
bool repeat_skipping(State& state, E&& e) {
    return state.sequence([&e](auto& s) {
        return s.optional([&e](auto& t) {
            return e(t) && t.repeat([&e](auto& u) {
                return u.sequence([&e](auto& v) { return skip(v) && e(v); });
            });
        });
    });
}

// `e?` and `e*` (inside a non-atomic rule) of an `e` whose matches begin with one of the
// bytes of `firsts`: where none stands next and nothing is observed, there is nothing to try.
template <class State, class E>
[[gnu::always_inline]] inline bool optional_of(State& state, std::string_view firsts, E&& e) {
    return !may_begin(state, firsts) || state.optional(e);
}
template <class State, class E>
[[gnu::always_inline]] inline bool repeat_skipping_of(State& state, std::string_view firsts,
                                                      E&& e) {
    return !may_begin(state, firsts) || repeat_skipping(state, e);
}

// A rule whose whole program is one literal; inlined, so that the literal's length is known
// where it is compared.
template <class State>
[[gnu::always_inline]] inline bool symbol(State& state, Rule rule, std::string_view text) {
    return may_begin(state, text.substr(0, 1)) &&
           state.rule(rule, [text](auto& s) __attribute__((always_inline)) {
               return s.match_string(text);
           });
}

}  // namespace

template <class State>
bool grammar_rules(State& state) {
    return state.sequence([](auto& s) {
        return SOI(s) && skip(s) &&
               repeat_skipping_of(s, firsts::comment_or_doc, grammar_doc<State>) && skip(s) &&
               repeat_skipping(s, grammar_rule<State>) && skip(s) && EOI(s);
    });
}

template <class State>
bool grammar_rule(State& state) {
    return state.rule(Rule::grammar_rule, [](auto& s) {
        return s.sequence([](auto& t) {
                   return identifier(t) && skip(t) && assignment_operator(t) && skip(t) &&
                          optional_of(t, firsts::modifier, modifier<State>) && skip(t) &&
                          opening_brace(t) && skip(t) && expression(t) && skip(t) &&
                          closing_brace(t);
               }) ||
               line_doc(s);
    });
}

template <class State>
bool assignment_operator(State& state) { return symbol(state, Rule::assignment_operator, "="); }
template <class State>
bool opening_brace(State& state) { return symbol(state, Rule::opening_brace, "{"); }
template <class State>
bool closing_brace(State& state) { return symbol(state, Rule::closing_brace, "}"); }
template <class State>
bool opening_paren(State& state) { return symbol(state, Rule::opening_paren, "("); }
template <class State>
bool closing_paren(State& state) { return symbol(state, Rule::closing_paren, ")"); }
template <class State>
bool opening_brack(State& state) { return symbol(state, Rule::opening_brack, "["); }
template <class State>
bool closing_brack(State& state) { return symbol(state, Rule::closing_brack, "]"); }

template <class State>
bool modifier(State& state) {
    return may_begin(state, firsts::modifier) &&
           (silent_modifier(state) || atomic_modifier(state) || compound_atomic_modifier(state) ||
            non_atomic_modifier(state));
}

template <class State>
bool silent_modifier(State& state) { return symbol(state, Rule::silent_modifier, "_"); }
template <class State>
bool atomic_modifier(State& state) { return symbol(state, Rule::atomic_modifier, "@"); }
template <class State>
bool compound_atomic_modifier(State& state) {
    return symbol(state, Rule::compound_atomic_modifier, "$");
}
template <class State>
bool non_atomic_modifier(State& state) { return symbol(state, Rule::non_atomic_modifier, "!"); }

template <class State>
bool tag_id(State& state) {
    return may_begin(state, firsts::tag) && state.rule(Rule::tag_id, [](auto& s) {
        return with_shortcut(
            s,
            [](auto& t) {
                return t.atomic(Atomicity::Atomic, [](auto& u) {
                    return u.sequence([](auto& v) {
                        return v.match_string("#") && (v.match_string("_") || alpha(v)) &&
                               v.repeat([](auto& w) {
                                   return w.match_string("_") || alpha_num(w);
                               });
                    });
                });
            },
            // The "#" has been seen; the rest is a run of ASCII bytes.
            [](auto& t) {
                const std::string_view input = t.position().input();
                const std::size_t next = t.position().pos() + 1;
                return next < input.size() &&
                       begins_identifier(static_cast<unsigned char>(input[next])) && t.skip(1) &&
                       skip_while(t, continues_identifier);
            });
    });
}

template <class State>
bool node_tag(State& state) {
    return state.sequence([](auto& s) { return tag_id(s) && skip(s) && assignment_operator(s); });
}

template <class State>
bool expression(State& state) {
    return nested(Nested::expression, state.position().pos(), state, [](auto& nesting_state) {
        return nesting_state.rule(Rule::expression, [](auto& s) {
            return s.sequence([](auto& t) {
                return optional_of(t, "|", choice_operator<State>) && skip(t) && term(t) &&
                       skip(t) && repeat_skipping_of(t, firsts::infix_operator, [](auto& u) {
                           return u.sequence([](auto& v) {
                               return infix_operator(v) && skip(v) && term(v);
                           });
                       });
            });
        });
    });
}

template <class State>
bool term(State& state) {
    return state.rule(Rule::term, [](auto& s) {
        return s.sequence([](auto& t) {
            return optional_of(t, firsts::tag, node_tag<State>) && skip(t) &&
                   repeat_skipping_of(t, firsts::prefix_operator, prefix_operator<State>) &&
                   skip(t) && node(t) && skip(t) &&
                   repeat_skipping_of(t, firsts::postfix_operator, postfix_operator<State>);
        });
    });
}

template <class State>
bool node(State& state) {
    return (may_begin(state, "(") && state.sequence([](auto& s) {
               return opening_paren(s) && skip(s) && expression(s) && skip(s) && closing_paren(s);
           })) ||
           terminal(state);
}

template <class State>
bool terminal(State& state) {
    return (may_begin(state, "P") && (_push_literal(state) || _push(state) || peek_slice(state))) ||
           identifier(state) || string(state) || insensitive_string(state) || range(state);
}

template <class State>
bool prefix_operator(State& state) {
    return may_begin(state, firsts::prefix_operator) &&
           (positive_predicate_operator(state) || negative_predicate_operator(state));
}

template <class State>
bool infix_operator(State& state) {
    return may_begin(state, firsts::infix_operator) &&
           (sequence_operator(state) || choice_operator(state));
}

namespace {

// The brace forms of a repetition in the grammar's order: {n}, {n,}, {,n} and {n,m}.
enum class BraceForm : std::uint8_t { exact, min, max, min_max };

// The form that the text from the `{` at `at` on has, where only blanks (spaces, tabs, CR and
// LF) stand between its parts; exact, the first in order, where anything else does. Only a
// guess: the forms that do not match are tried too.
BraceForm likely_brace_form(std::string_view input, std::size_t at) {
    const auto skip_blanks = [input](std::size_t from) {
        return end_of_run(input, from, [](unsigned char c) {
            return c == ' ' || c == '\t' || c == '\n' || c == '\r';
        });
    };
    const auto at_byte = [input](std::size_t from, char byte) {
        return from < input.size() && input[from] == byte;
    };
    at = skip_blanks(at + 1);
    if (at_byte(at, ',')) return BraceForm::max;
    const std::size_t digits_end = end_of_run(input, at, is_digit);
    if (digits_end == at) return BraceForm::exact;
    at = skip_blanks(digits_end);
    if (!at_byte(at, ',')) return BraceForm::exact;
    at = skip_blanks(at + 1);
    return at_byte(at, '}') ? BraceForm::min : BraceForm::min_max;
}

// `repeat_exact | repeat_min | repeat_max | repeat_min_max` of postfix_operator.
template <class State>
bool repeat_braces(State& state) {
    return with_shortcut(
        state,
        [](auto& s) {
            return repeat_exact(s) || repeat_min(s) || repeat_max(s) || repeat_min_max(s);
        },
        // The four forms match disjoint texts, so that at most one of them matches here and
        // the order in which they are tried changes nothing but the attempts made on the way:
        // the form that the text points to is tried first.
        [](auto& s) {
            constexpr bool (*forms[])(State&) = {repeat_exact<State>, repeat_min<State>,
                                                 repeat_max<State>, repeat_min_max<State>};
            const auto first = static_cast<std::size_t>(
                likely_brace_form(s.position().input(), s.position().pos()));
            if (forms[first](s)) return true;
            for (std::size_t form = 0; form < std::size(forms); ++form)
                if (form != first && forms[form](s)) return true;
            return false;
        });
}

}  // namespace

template <class State>
bool postfix_operator(State& state) {
    return may_begin(state, firsts::postfix_operator) &&
           (optional_operator(state) || repeat_operator(state) || repeat_once_operator(state) ||
            (may_begin(state, "{") && repeat_braces(state)));
}

template <class State>
bool positive_predicate_operator(State& state) {
    return symbol(state, Rule::positive_predicate_operator, "&");
}
template <class State>
bool negative_predicate_operator(State& state) {
    return symbol(state, Rule::negative_predicate_operator, "!");
}
template <class State>
bool sequence_operator(State& state) { return symbol(state, Rule::sequence_operator, "~"); }
template <class State>
bool choice_operator(State& state) { return symbol(state, Rule::choice_operator, "|"); }
template <class State>
bool optional_operator(State& state) { return symbol(state, Rule::optional_operator, "?"); }
template <class State>
bool repeat_operator(State& state) { return symbol(state, Rule::repeat_operator, "*"); }
template <class State>
bool repeat_once_operator(State& state) { return symbol(state, Rule::repeat_once_operator, "+"); }

template <class State>
bool repeat_exact(State& state) {
    return state.rule(Rule::repeat_exact, [](auto& s) {
        return s.sequence([](auto& t) {
            return opening_brace(t) && skip(t) && number(t) && skip(t) && closing_brace(t);
        });
    });
}

template <class State>
bool repeat_min(State& state) {
    return state.rule(Rule::repeat_min, [](auto& s) {
        return s.sequence([](auto& t) {
            return opening_brace(t) && skip(t) && number(t) && skip(t) && comma(t) && skip(t) &&
                   closing_brace(t);
        });
    });
}

template <class State>
bool repeat_max(State& state) {
    return state.rule(Rule::repeat_max, [](auto& s) {
        return s.sequence([](auto& t) {
            return opening_brace(t) && skip(t) && comma(t) && skip(t) && number(t) && skip(t) &&
                   closing_brace(t);
        });
    });
}

template <class State>
bool repeat_min_max(State& state) {
    return state.rule(Rule::repeat_min_max, [](auto& s) {
        return s.sequence([](auto& t) {
            return opening_brace(t) && skip(t) && number(t) && skip(t) && comma(t) && skip(t) &&
                   number(t) && skip(t) && closing_brace(t);
        });
    });
}

template <class State>
bool number(State& state) {
    return may_begin(state, is_digit) && state.rule(Rule::number, [](auto& s) {
        return with_shortcut(
            s,
            [](auto& t) {
                return t.atomic(Atomicity::Atomic, [](auto& u) {
                    return u.sequence([](auto& v) {
                        return v.match_range(U'0', U'9') &&
                               v.repeat([](auto& w) { return w.match_range(U'0', U'9'); });
                    });
                });
            },
            // The first digit has been seen.
            [](auto& t) { return skip_while(t, is_digit); });
    });
}

template <class State>
bool integer(State& state) {
    return may_begin(state, [](unsigned char c) { return c == '-' || is_digit(c); }) &&
           state.rule(Rule::integer, [](auto& s) {
               return s.atomic(Atomicity::Atomic, [](auto& t) {
                   return number(t) || t.sequence([](auto& u) {
                       return u.match_string("-") &&
                              u.repeat([](auto& v) { return v.match_string("0"); }) &&
                              u.match_range(U'1', U'9') && u.optional(number<State>);
                   });
               });
           });
}

template <class State>
bool comma(State& state) { return symbol(state, Rule::comma, ","); }

template <class State>
bool _push(State& state) {
    return state.rule(Rule::_push, [](auto& s) {
        return s.sequence([](auto& t) {
            return t.match_string("PUSH") && skip(t) && opening_paren(t) && skip(t) &&
                   expression(t) && skip(t) && closing_paren(t);
        });
    });
}

template <class State>
bool _push_literal(State& state) {
    return state.rule(Rule::_push_literal, [](auto& s) {
        return s.sequence([](auto& t) {
            return t.match_string("PUSH_LITERAL") && skip(t) && opening_paren(t) && skip(t) &&
                   string(t) && skip(t) && closing_paren(t);
        });
    });
}

template <class State>
bool peek_slice(State& state) {
    return state.rule(Rule::peek_slice, [](auto& s) {
        return s.sequence([](auto& t) {
            return t.match_string("PEEK") && skip(t) && opening_brack(t) && skip(t) &&
                   t.optional(integer<State>) && skip(t) && range_operator(t) && skip(t) &&
                   t.optional(integer<State>) && skip(t) && closing_brack(t);
        });
    });
}

template <class State>
bool identifier(State& state) {
    return may_begin(state, begins_identifier) && state.rule(Rule::identifier, [](auto& s) {
        return with_shortcut(
            s,
            [](auto& t) {
                return t.atomic(Atomicity::Atomic, [](auto& u) {
                    return u.sequence([](auto& v) {
                        return v.lookahead(false,
                                           [](auto& w) { return w.match_string("PUSH"); }) &&
                               (v.match_string("_") || alpha(v)) && v.repeat([](auto& w) {
                                   return w.match_string("_") || alpha_num(w);
                               });
                    });
                });
            },
            // The first byte has been seen; the rest is a run of ASCII bytes, unless the text
            // is a PUSH.
            [](auto& t) {
                torv::Position at = t.position();
                return !at.match_string("PUSH") && skip_while(t, continues_identifier);
            });
    });
}

template <class State>
bool alpha(State& state) {
    return state.match_range(U'a', U'z') || state.match_range(U'A', U'Z');
}

template <class State>
bool alpha_num(State& state) { return alpha(state) || state.match_range(U'0', U'9'); }

template <class State>
bool string(State& state) {
    return may_begin(state, "\"") && state.atomic(Atomicity::CompoundAtomic, [](auto& s) {
        return s.rule(Rule::string, [](auto& t) {
            return t.sequence([](auto& u) { return quote(u) && inner_str(u) && quote(u); });
        });
    });
}

template <class State>
bool insensitive_string(State& state) {
    return may_begin(state, "^") && state.rule(Rule::insensitive_string, [](auto& s) {
        return s.sequence([](auto& t) { return t.match_string("^") && skip(t) && string(t); });
    });
}

template <class State>
bool range(State& state) {
    return may_begin(state, "'") && state.rule(Rule::range, [](auto& s) {
        return s.sequence([](auto& t) {
            return character(t) && skip(t) && range_operator(t) && skip(t) && character(t);
        });
    });
}

template <class State>
bool character(State& state) {
    return state.atomic(Atomicity::CompoundAtomic, [](auto& s) {
        return s.rule(Rule::character, [](auto& t) {
            return t.sequence(
                [](auto& u) { return single_quote(u) && inner_chr(u) && single_quote(u); });
        });
    });
}

namespace {

constexpr auto is_hex_digit = [](unsigned char c) {
    return is_digit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
};

// The length of the escape at byte offset `at` as its program reads it, the backslash
// included, or 0 where none stands.
std::size_t escape_length(std::string_view input, std::size_t at) {
    // Past the end, a NUL: no escape accepts one.
    const auto byte = [input, at](std::size_t i) {
        return at + i < input.size() ? static_cast<unsigned char>(input[at + i]) : std::uint8_t{0};
    };
    if (byte(0) != '\\') return 0;
    switch (byte(1)) {
        case '"':
        case '\\':
        case 'r':
        case 'n':
        case 't':
        case '0':
        case '\'':
            return 2;
        case 'x':
            return is_hex_digit(byte(2)) && is_hex_digit(byte(3)) ? 4 : 0;
        case 'u': {
            // Up to six digits, as many as stand: the closing brace must follow them.
            if (byte(2) != '{') return 0;
            std::size_t digits = 0;
            while (digits < 6 && is_hex_digit(byte(3 + digits))) ++digits;
            return digits >= 2 && byte(3 + digits) == '}' ? 4 + digits : 0;
        }
        default:
            return 0;
    }
}

}  // namespace

// The program reads `skip_until ~ (escape ~ inner_str)?`. The nested inner_str runs under
// Atomic, where it yields no pair and records no attempt, and its program always succeeds,
// so the recursion is the same as repeating `escape ~ skip_until`, which needs no stack
// per escape.
template <class State>
bool inner_str(State& state) {
    return state.rule(Rule::inner_str, [](auto& s) {
        return with_shortcut(
            s,
            [](auto& t) {
                return t.atomic(Atomicity::Atomic, [](auto& u) {
                    return u.sequence([](auto& v) {
                        return v.skip_until({"\"", "\\"}) && v.repeat([](auto& w) {
                                   return escape(w) && w.skip_until({"\"", "\\"});
                               });
                    });
                });
            },
            // Under Atomic the escapes make no tokens, so each is read in one step.
            [](auto& t) {
                const std::string_view input = t.position().input();
                std::size_t at = scan<Stop::at_member, '"', '\\'>(input, t.position().pos());
                while (const std::size_t length = escape_length(input, at))
                    at = scan<Stop::at_member, '"', '\\'>(input, at + length);
                return advance_to(t, at);
            });
    });
}

template <class State>
bool inner_chr(State& state) {
    return state.rule(Rule::inner_chr, [](auto& s) {
        return s.atomic(Atomicity::Atomic, [](auto& t) { return escape(t) || ANY(t); });
    });
}

template <class State>
bool escape(State& state) {
    return may_begin(state, "\\") && state.rule(Rule::escape, [](auto& s) {
        return with_shortcut(
            s,
            [](auto& t) {
                return t.atomic(Atomicity::Atomic, [](auto& u) {
                    return u.sequence([](auto& v) {
                        return v.match_string("\\") &&
                               (v.match_string("\"") || v.match_string("\\") ||
                                v.match_string("r") || v.match_string("n") || v.match_string("t") ||
                                v.match_string("0") || v.match_string("'") || code(v) ||
                                unicode(v));
                    });
                });
            },
            [](auto& t) {
                const std::size_t length = escape_length(t.position().input(), t.position().pos());
                return length != 0 && advance_to(t, t.position().pos() + length);
            });
    });
}

template <class State>
bool code(State& state) {
    return state.rule(Rule::code, [](auto& s) {
        return s.atomic(Atomicity::Atomic, [](auto& t) {
            return t.sequence(
                [](auto& u) { return u.match_string("x") && hex_digit(u) && hex_digit(u); });
        });
    });
}

template <class State>
bool unicode(State& state) {
    return state.rule(Rule::unicode, [](auto& s) {
        return s.atomic(Atomicity::Atomic, [](auto& t) {
            return t.sequence([](auto& u) {
                return u.match_string("u") && opening_brace(u) && u.sequence([](auto& v) {
                           return hex_digit(v) && hex_digit(v) && v.optional(hex_digit<State>) &&
                                  v.optional(hex_digit<State>) && v.optional(hex_digit<State>) &&
                                  v.optional(hex_digit<State>);
                       }) && closing_brace(u);
            });
        });
    });
}

template <class State>
bool hex_digit(State& state) {
    return state.rule(Rule::hex_digit, [](auto& s) {
        return s.atomic(Atomicity::Atomic, [](auto& t) {
            return t.match_range(U'0', U'9') || t.match_range(U'a', U'f') ||
                   t.match_range(U'A', U'F');
        });
    });
}

template <class State>
bool quote(State& state) { return symbol(state, Rule::quote, "\""); }
template <class State>
bool single_quote(State& state) { return symbol(state, Rule::single_quote, "'"); }
template <class State>
bool range_operator(State& state) { return symbol(state, Rule::range_operator, ".."); }

template <class State>
bool newline(State& state) { return state.match_string("\n") || state.match_string("\r\n"); }

namespace {

// `(!newline ~ ANY)*` of a line comment.
template <class State>
bool line_comment_text(State& state) {
    return with_shortcut<Holds::when_atomic>(
        state,
        [](auto& s) {
            return repeat_skipping(s, [](auto& t) {
                return t.sequence([](auto& u) {
                    return u.lookahead(false, newline<State>) && skip(u) && ANY(u);
                });
            });
        },
        // Under Atomic, where it skips nothing between its characters, it reaches the first
        // "\n" or "\r\n".
        [](auto& s) { return skip_to_line_end(s); });
}

}  // namespace

template <class State>
bool WHITESPACE(State& state) {
    return state.atomic(Atomicity::Atomic, [](auto& s) __attribute__((always_inline)) {
        return s.match_string(" ") || s.match_string("\t") || newline(s);
    });
}

template <class State>
bool line_comment(State& state) {
    return state.sequence([](auto& s) {
        return s.match_string("//") && skip(s) && s.lookahead(false, [](auto& t) {
                   return t.match_string("/") || t.match_string("!");
               }) && skip(s) && line_comment_text(s);
    });
}

namespace {

// `(block_comment | !"*/" ~ ANY)*` of a block comment.
template <class State>
bool block_comment_text(State& state) {
    return with_shortcut<Holds::when_atomic>(
        state,
        [](auto& s) {
            return repeat_skipping(s, [](auto& t) {
                return block_comment(t) || t.sequence([](auto& u) {
                           return u.lookahead(false,
                                              [](auto& v) { return v.match_string("*/"); }) &&
                                  skip(u) && ANY(u);
                       });
            });
        },
        // Under Atomic, where it skips nothing between its characters, every character up to
        // the next "/*" or "*/" is one ANY.
        [](auto& s) {
            while (true) {
                static_cast<void>(skip_to<'/', '*'>(s, [](std::string_view input, std::size_t at) {
                    return at + 1 < input.size() && input[at + 1] == (input[at] == '/' ? '*' : '/');
                }));
                if (block_comment(s)) continue;
                // Here the comment closes, the input ends, or a "/*" did not open a comment and
                // its "/" is one ANY.
                torv::Position at = s.position();
                if (at.at_end() || at.match_string("*/")) return true;
                static_cast<void>(s.skip(1));
            }
        });
}

// A block comment read by `read`, its program, or, where the combinator calls go unobserved,
// the outcome kept from an earlier reading at the same offset. Where no "/*" begins, the
// reading fails at once and there is nothing worth keeping. A comment outside any other is
// read again only when a skip around it is, a few times at most; one inside another is read
// again for each attempt of the outer one.
template <class State, class Read>
bool keeping_outcome(State& state, Read&& read) {
    ParseContext& context = state.context();
    const std::size_t start = state.position().pos();
    const std::size_t depth = context.depths[static_cast<std::size_t>(Nested::block_comment)];
    if (torv::Position at = state.position();
        !calls_unobserved(state) || depth == 0 || !at.match_string("/*"))
        return read(state);
    // A kept outcome holds at any depth from which its own levels stay within the limit.
    if (const auto kept = context.kept_comments.find(start);
        kept != context.kept_comments.end() && depth + kept->second.levels <= max_nesting_depth) {
        const std::optional<std::size_t> end = kept->second.end;
        return end && state.match_string(state.position().input().substr(start, *end - start));
    }
    const std::size_t deepest = std::exchange(context.deepest_comment, depth);
    const bool matched = read(state);
    if (!context.crossed_at) {
        context.kept_comments[start] = CommentOutcome{
            matched ? std::optional(state.position().pos()) : std::nullopt,
            context.deepest_comment - depth};
    }
    context.deepest_comment = std::max(deepest, context.deepest_comment);
    return matched;
}

}  // namespace

template <class State>
bool block_comment(State& state) {
    return keeping_outcome(state, [](auto& s) {
        return s.sequence([](auto& t) {
            const std::size_t start = t.position().pos();
            return t.match_string("/*") && nested(Nested::block_comment, start, t, [](auto& u) {
                       return skip(u) && block_comment_text(u) && skip(u) && u.match_string("*/");
                   });
        });
    });
}

template <class State>
bool COMMENT(State& state) {
    return may_begin(state, firsts::comment_or_doc) && state.atomic(Atomicity::Atomic,
                        [](auto& s) { return block_comment(s) || line_comment(s); });
}

template <class State>
bool space(State& state) { return state.match_string(" ") || state.match_string("\t"); }

template <class State>
bool grammar_doc(State& state) {
    return may_begin(state, firsts::comment_or_doc) &&
           state.atomic(Atomicity::CompoundAtomic, [](auto& s) {
               return s.rule(Rule::grammar_doc, [](auto& t) {
                   return t.sequence([](auto& u) {
                       return u.match_string("//!") && u.optional(space<State>) && inner_doc(u);
                   });
               });
           });
}

template <class State>
bool line_doc(State& state) {
    return may_begin(state, firsts::comment_or_doc) &&
           state.atomic(Atomicity::CompoundAtomic, [](auto& s) {
               return s.rule(Rule::line_doc, [](auto& t) {
                   return t.sequence([](auto& u) {
                       return u.match_string("///") && u.optional(space<State>) && inner_doc(u);
                   });
               });
           });
}

template <class State>
bool inner_doc(State& state) {
    return state.rule(Rule::inner_doc, [](auto& s) {
        return with_shortcut(
            s,
            [](auto& t) {
                return t.atomic(Atomicity::Atomic,
                                [](auto& u) { return u.skip_until({"\n", "\r\n"}); });
            },
            // Under Atomic the skip makes no tokens.
            [](auto& t) { return skip_to_line_end(t); });
    });
}

template <class State>
bool ANY(State& state) { return state.skip(1); }
template <class State>
bool EOI(State& state) { return state.rule(Rule::EOI, [](auto& s) { return s.end_of_input(); }); }
template <class State>
bool SOI(State& state) { return state.start_of_input(); }

}  // namespace visible

// The rule functions of grammar_rules.hpp, for both states.
#define TORV_META_RULE_FUNCTION(name)           \
    template bool name<State>(State&);         \
    template bool name<LeanState>(LeanState&); \
    template bool name<PlainState>(PlainState&);
#define TORV_META_VISIBLE_RULE_FUNCTION(name) TORV_META_RULE_FUNCTION(visible::name)

TORV_META_RULE_FUNCTION(hidden::skip)
TORV_META_GRAMMAR_RULES(TORV_META_VISIBLE_RULE_FUNCTION)
TORV_META_VISIBLE_RULE_FUNCTION(ANY)
TORV_META_VISIBLE_RULE_FUNCTION(SOI)

#undef TORV_META_VISIBLE_RULE_FUNCTION
#undef TORV_META_RULE_FUNCTION

namespace {

template <class State>
bool dispatch(Rule rule, State& state) {
#define TORV_META_DISPATCH_RULE(name) \
    case Rule::name: return visible::name(state);
    switch (rule) { TORV_META_GRAMMAR_RULES(TORV_META_DISPATCH_RULE) }
#undef TORV_META_DISPATCH_RULE
    torv::unreachable();
}

}  // namespace

}  // namespace rules

static_assert(torv::Parser<TorvParser, Rule>);

namespace {

// A parse of the whole of `input` from `rule`, each run on a state that holds a `Context`.
template <class Context>
torv::Result<torv::Pairs<Rule>, torv::Error<Rule>> parse_in(Rule rule, std::string_view input) {
    // Where the run whose result stands first nested too deep, if it did.
    std::optional<std::size_t> crossed_at;
    Nested crossed_by = Nested::expression;
    auto result = torv::state<Rule, Context>(
        input, [rule, &crossed_at, &crossed_by](auto& state) {
            const bool matched = rules::dispatch(rule, state);
            crossed_at = state.context().crossed_at;
            crossed_by = state.context().crossed_by;
            return matched;
        });
    if (!crossed_at) return result;
    return torv::Err(torv::Error<Rule>::new_from_pos(
        torv::ErrorVariant<Rule>::custom(nesting_message(crossed_by)),
        torv::Position::new_internal(input, *crossed_at)));
}

}  // namespace

torv::Result<torv::Pairs<Rule>, torv::Error<Rule>> TorvParser::parse(Rule rule,
                                                                    std::string_view input) {
    return parse_in<ParseContext>(rule, input);
}

torv::Result<torv::Pairs<Rule>, torv::Error<Rule>> parse_plain(Rule rule, std::string_view input) {
    return parse_in<PlainContext>(rule, input);
}

}  // namespace torv_meta::parser::grammar
