// The code of an optimized expression: one Rust expression over the boxed parser state `state`
// that the combinators of the runtime evaluate.
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include <rust_syntax/builders.hpp>
#include <rust_syntax/quote.hpp>
#include <torv/panic.hpp>
#include <torv/utf8.hpp>

#include "expr_code.hpp"

namespace torv_generator::generator {

namespace {

using rust_syntax::quote_into;
using rust_syntax::TokenStreamView;
using Expr = OptimizedExpr;

// The first character of a range bound; the grammar language gives every bound one.
char32_t first_char(const std::string& bound) {
    if (bound.empty()) {
        throw torv::Panic("internal error: entered unreachable code: a character range bound without a character");
    }
    return torv::utf8::decode(bound, 0).ch;
}

// A skip-until begins with its `let` statement, and so does a chain of choices whose first
// alternative is one.
bool begins_with_statement(const Expr& expr) {
    const Expr* first = &expr;
    while (const auto* choice = first->get_if<Expr::Choice>()) first = choice->lhs.get();
    return first->is<Expr::SkipUntil>();
}

// Hands `item` each item of a right-nested `Link` chain in order, starting at `rest`, the
// chain's right child: every link's left child, then the last right child. Link by link the
// chain is taken apart, so that neither the walk nor freeing the chain needs a level of
// recursion per item.
template <class Link, class Item>
void take_items(std::unique_ptr<Expr> rest, const Item& item) {
    while (auto* link = rest->get_if<Link>()) {
        item(std::move(*link->lhs));
        std::unique_ptr<Expr> next = std::move(link->rhs);
        rest = std::move(next);
    }
    item(std::move(*rest));
}

// The same walk over a borrowed chain.
template <class Link, class Item>
void visit_items(const Expr& rest, const Item& item) {
    const Expr* at = &rest;
    while (const auto* link = at->get_if<Link>()) {
        item(*link->lhs);
        at = link->rhs.get();
    }
    item(*at);
}

// Writes the code of expressions onto one stream, each template in place around the code of
// its children, which the same writer writes.
class ExprWriter {
public:
    ExprWriter(TokenStream& out, bool atomic) : out_(out), atomic_(atomic) {}

    void write(Expr expr) {
        std::visit([this](auto& kind) { write_kind(kind); }, expr.kind());
    }

private:
    // The value of a placeholder that `expr`'s code fills.
    auto code_of(Expr& expr) {
        return [this, &expr](TokenStream&) { write(std::move(expr)); };
    }

    void write_kind(Expr::Literal& literal) {
        quote_into<"state.match_string(#text)">(out_, {{"text", rust_syntax::string_literal(literal.text)}});
    }

    void write_kind(Expr::InsensitiveLiteral& literal) {
        quote_into<"state.match_insensitive(#text)">(out_, {{"text", rust_syntax::string_literal(literal.text)}});
    }

    void write_kind(Expr::Range& range) {
        quote_into<"state.match_range(#start..#end)">(
            out_, {{"start", rust_syntax::char_literal(first_char(range.start))},
                   {"end", rust_syntax::char_literal(first_char(range.end))}});
    }

    void write_kind(Expr::Identifier& reference) {
        quote_into<"self::#name(state)">(out_, {{"name", rust_syntax::raw_ident(reference.name)}});
    }

    void write_kind(Expr::PeekSlice& slice) {
        quote_into<"state.stack_match_peek_slice(#start, #end, ::torv::MatchDir::BottomToTop)">(
            out_, {{"start", rust_syntax::i32_literal(slice.start)},
                   {"end", [&](TokenStream& out) { QuoteOption{slice.end}.to_tokens(out); }}});
    }

    void write_kind(Expr::PositivePredicate& predicate) { lookahead(true, *predicate.inner); }
    void write_kind(Expr::NegativePredicate& predicate) { lookahead(false, *predicate.inner); }

    void lookahead(bool positive, Expr& inner) {
        if (positive) {
            quote_into<"state.lookahead(true, |state| { #inner })">(out_, {{"inner", code_of(inner)}});
        } else {
            quote_into<"state.lookahead(false, |state| { #inner })">(out_, {{"inner", code_of(inner)}});
        }
    }

    void write_kind(Expr::Sequence& sequence) {
        quote_into<"state.sequence(|state| { #items })">(out_, {{"items", [&](TokenStream&) {
            write(std::move(*sequence.lhs));
            take_items<Expr::Sequence>(std::move(sequence.rhs), [&](Expr item) {
                if (atomic_) {
                    quote_into<".and_then(|state| { #item })">(out_, {{"item", code_of(item)}});
                } else {
                    quote_into<".and_then(|state| { super::hidden::skip(state) }).and_then(|state| { #item })">(
                        out_, {{"item", code_of(item)}});
                }
            });
        }}});
    }

    void write_kind(Expr::Choice& choice) {
        write(std::move(*choice.lhs));
        take_items<Expr::Choice>(std::move(choice.rhs), [&](Expr item) {
            quote_into<".or_else(|state| { #item })">(out_, {{"item", code_of(item)}});
        });
    }

    void write_kind(Expr::Optional& optional) {
        quote_into<"state.optional(|state| { #inner })">(out_, {{"inner", code_of(*optional.inner)}});
    }

    void write_kind(Expr::Repeat& repeat) {
        if (atomic_) {
            quote_into<"state.repeat(|state| { #inner })">(out_, {{"inner", code_of(*repeat.inner)}});
            return;
        }
        // The first item without a skip before it; every later one after a skip. The code of
        // the item is written once and copied.
        std::size_t begin = 0;
        std::size_t end = 0;
        quote_into<
            "state.sequence(|state| { state.optional(|state| { #inner.and_then(|state| { state.repeat(|state| { "
            "state.sequence(|state| { super::hidden::skip(state).and_then(|state| { #again }) }) }) }) }) })">(
            out_, {{"inner",
                    [&](TokenStream& out) {
                        begin = out.slot_count();
                        write(std::move(*repeat.inner));
                        end = out.slot_count();
                    }},
                   {"again", [&](TokenStream& out) {
                        out.append(TokenStreamView(out.first_slot() + begin, out.first_slot() + end));
                    }}});
    }

    void write_kind(Expr::SkipUntil& skip) {
        quote_into<"let strings = [#strings]; state.skip_until(&strings)">(out_, {{"strings", [&](TokenStream& out) {
            for (std::size_t i = 0; i < skip.strings.size(); ++i) {
                if (i > 0) out.push(rust_syntax::punct(',', rust_syntax::Spacing::Alone));
                out.push(rust_syntax::string_literal(skip.strings[i]));
            }
        }}});
    }

    // Code that begins with a statement is no closure body by itself: it gets braces there.
    void write_kind(Expr::Push& push) {
        if (begins_with_statement(*push.inner)) {
            quote_into<"state.stack_push(|state| { #inner })">(out_, {{"inner", code_of(*push.inner)}});
        } else {
            quote_into<"state.stack_push(|state| #inner)">(out_, {{"inner", code_of(*push.inner)}});
        }
    }

    void write_kind(Expr::RestoreOnErr& restore) {
        if (begins_with_statement(*restore.inner)) {
            quote_into<"state.restore_on_err(|state| { #inner })">(out_, {{"inner", code_of(*restore.inner)}});
        } else {
            quote_into<"state.restore_on_err(|state| #inner)">(out_, {{"inner", code_of(*restore.inner)}});
        }
    }

    TokenStream& out_;
    bool atomic_;
};

// The slots that the code of each kind takes beyond the tokens of its payload and the code of
// its children, measured once per process on what the writer writes for small trees, so that
// they follow the templates.
struct KindSlots {
    std::size_t literal;
    std::size_t insensitive;
    std::size_t range;  // with its two character literals, which take the same slots for any character
    std::size_t reference;
    std::size_t peek_slice;  // with the end written as `None`
    std::size_t some;        // what an end `Some(END)` takes beyond `None`, without END
    std::size_t lookahead;
    std::size_t sequence;
    std::size_t sequence_item;  // each item after the first
    std::size_t choice_item;    // each alternative after the first
    std::size_t optional;
    std::size_t repeat;
    std::size_t skip_until;   // with one string, without its literal
    std::size_t skip_comma;   // each further string, without its literal
    std::size_t push;
    std::size_t restore;
    std::size_t braces;  // around code that begins with a statement
};

std::unique_ptr<Expr> boxed(Expr expr) { return std::make_unique<Expr>(std::move(expr)); }

KindSlots measure(bool atomic) {
    const auto slots = [atomic](Expr expr) {
        TokenStream out;
        write_expr(out, std::move(expr), atomic);
        return out.slot_count();
    };
    const auto a = [] { return Expr(Expr::Identifier{"a"}); };
    const auto skip_a = [] { return Expr(Expr::SkipUntil{{"a"}}); };
    const std::size_t reference = slots(a());
    const std::size_t literal_a = rust_syntax::string_literal("a").slot_count();
    const std::size_t start = rust_syntax::i32_literal(0).slot_count();
    const std::size_t skip = slots(skip_a());
    const std::size_t two_items = slots(Expr(Expr::Sequence{boxed(a()), boxed(a())}));
    const std::size_t three_items =
        slots(Expr(Expr::Sequence{boxed(a()), boxed(Expr(Expr::Sequence{boxed(a()), boxed(a())}))}));
    KindSlots k{};
    k.literal = slots(Expr(Expr::Literal{"a"})) - literal_a;
    k.insensitive = slots(Expr(Expr::InsensitiveLiteral{"a"})) - literal_a;
    k.range = slots(Expr(Expr::Range{"a", "a"}));
    k.reference = reference - rust_syntax::ident("a").slot_count();
    k.peek_slice = slots(Expr(Expr::PeekSlice{0, std::nullopt})) - start;
    k.some = slots(Expr(Expr::PeekSlice{0, 0})) - k.peek_slice - 2 * start;
    k.lookahead = slots(Expr(Expr::PositivePredicate{boxed(a())})) - reference;
    k.sequence_item = three_items - two_items - reference;
    k.sequence = two_items - 2 * reference - k.sequence_item;
    k.choice_item = slots(Expr(Expr::Choice{boxed(a()), boxed(a())})) - 2 * reference;
    k.optional = slots(Expr(Expr::Optional{boxed(a())})) - reference;
    k.repeat = slots(Expr(Expr::Repeat{boxed(a())})) - (atomic ? 1 : 2) * reference;
    k.skip_until = skip - literal_a;
    k.skip_comma = slots(Expr(Expr::SkipUntil{{"a", "a"}})) - skip - literal_a;
    k.push = slots(Expr(Expr::Push{boxed(a())})) - reference;
    k.restore = slots(Expr(Expr::RestoreOnErr{boxed(a())})) - reference;
    k.braces = slots(Expr(Expr::Push{boxed(skip_a())})) - k.push - skip;
    return k;
}

constexpr std::size_t unbounded = std::numeric_limits<std::size_t>::max();

std::size_t sum(std::size_t a, std::size_t b) { return a > unbounded - b ? unbounded : a + b; }

// Adds up the slots of the code of a tree as the writer would write it.
class SlotCounter {
public:
    SlotCounter(const KindSlots& kinds, bool atomic) : kinds_(kinds), atomic_(atomic) {}

    std::size_t count(const Expr& expr) const {
        return std::visit([this](const auto& kind) { return count_kind(kind); }, expr.kind());
    }

private:
    std::size_t count_kind(const Expr::Literal& literal) const {
        return kinds_.literal + rust_syntax::string_literal(literal.text).slot_count();
    }
    std::size_t count_kind(const Expr::InsensitiveLiteral& literal) const {
        return kinds_.insensitive + rust_syntax::string_literal(literal.text).slot_count();
    }
    std::size_t count_kind(const Expr::Range&) const { return kinds_.range; }
    std::size_t count_kind(const Expr::Identifier& reference) const {
        return kinds_.reference + rust_syntax::ident(reference.name).slot_count();
    }
    std::size_t count_kind(const Expr::PeekSlice& slice) const {
        const std::size_t start = kinds_.peek_slice + rust_syntax::i32_literal(slice.start).slot_count();
        return slice.end ? start + kinds_.some + rust_syntax::i32_literal(*slice.end).slot_count() : start;
    }
    std::size_t count_kind(const Expr::PositivePredicate& predicate) const {
        return sum(kinds_.lookahead, count(*predicate.inner));
    }
    std::size_t count_kind(const Expr::NegativePredicate& predicate) const {
        return sum(kinds_.lookahead, count(*predicate.inner));
    }
    std::size_t count_kind(const Expr::Sequence& sequence) const {
        std::size_t total = sum(kinds_.sequence, count(*sequence.lhs));
        visit_items<Expr::Sequence>(*sequence.rhs, [&](const Expr& item) {
            total = sum(total, sum(kinds_.sequence_item, count(item)));
        });
        return total;
    }
    std::size_t count_kind(const Expr::Choice& choice) const {
        std::size_t total = count(*choice.lhs);
        visit_items<Expr::Choice>(*choice.rhs, [&](const Expr& item) {
            total = sum(total, sum(kinds_.choice_item, count(item)));
        });
        return total;
    }
    std::size_t count_kind(const Expr::Optional& optional) const {
        return sum(kinds_.optional, count(*optional.inner));
    }
    std::size_t count_kind(const Expr::Repeat& repeat) const {
        const std::size_t inner = count(*repeat.inner);
        return sum(kinds_.repeat, atomic_ ? inner : sum(inner, inner));
    }
    std::size_t count_kind(const Expr::SkipUntil& skip) const {
        std::size_t total = kinds_.skip_until;
        for (std::size_t i = 0; i < skip.strings.size(); ++i) {
            total = sum(total, rust_syntax::string_literal(skip.strings[i]).slot_count() + (i > 0 ? kinds_.skip_comma : 0));
        }
        return total;
    }
    std::size_t count_kind(const Expr::Push& push) const { return wrapped(kinds_.push, *push.inner); }
    std::size_t count_kind(const Expr::RestoreOnErr& restore) const { return wrapped(kinds_.restore, *restore.inner); }

    std::size_t wrapped(std::size_t wrapper, const Expr& inner) const {
        return sum(wrapper + (begins_with_statement(inner) ? kinds_.braces : 0), count(inner));
    }

    const KindSlots& kinds_;
    bool atomic_;
};

}  // namespace

void write_expr(TokenStream& out, OptimizedExpr expr, bool atomic) { ExprWriter(out, atomic).write(std::move(expr)); }

std::size_t expr_code_slots(const OptimizedExpr& expr, bool atomic) {
    static const KindSlots non_atomic_kinds = measure(false);
    static const KindSlots atomic_kinds = measure(true);
    return SlotCounter(atomic ? atomic_kinds : non_atomic_kinds, atomic).count(expr);
}

TokenStream generate_expr(OptimizedExpr expr) {
    TokenStream out;
    write_expr(out, std::move(expr), false);
    return out;
}

TokenStream generate_expr_atomic(OptimizedExpr expr) {
    TokenStream out;
    write_expr(out, std::move(expr), true);
    return out;
}

void QuoteOption::to_tokens(TokenStream& tokens) const {
    tokens.append(option_type());
    if (value) {
        quote_into<"::Some(#value)">(tokens, {{"value", rust_syntax::i32_literal(*value)}});
    } else {
        quote_into<"::None">(tokens);
    }
}

}  // namespace torv_generator::generator
