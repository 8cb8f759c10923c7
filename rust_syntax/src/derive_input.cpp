/*
 * Reads the head of a struct, enum or union from a token stream into a `DeriveInput`, and splits
 * its generics into the pieces an `impl` header needs. One `Cursor` is passed by reference through
 * the reading functions; they start at the first tree of their part and leave the cursor just
 * behind it, so `derive_input` has to call them in source order. The fields or variants are
 * stepped over as one group and not looked into. A syntax error is thrown as a `ReadFailure` from
 * any depth and becomes a `Result` in `read_derive_input`. `split_for_impl` works later, on the
 * stored streams alone.
 */
#include <rust_syntax/derive_input.hpp>

#include <optional>
#include <string>
#include <utility>

#include <rust_syntax/debug_str.hpp>
#include <rust_syntax/literal.hpp>

#include "access.hpp"
#include "ident.hpp"

namespace rust_syntax {

// For the name `doc`, the path `doc` matches, while `::doc`, `a::doc` and `r#doc` do not. The size
// test must come before `segments[0]` is touched.
bool AttrPath::is_ident(std::string_view name) const {
    return !leading_colon && segments.size() == 1 && !segments[0].is_raw() && segments[0].text() == name;
}

std::string ReaderError::debug() const { return "Error(" + debug_str(message) + ")"; }

namespace {

// Carries the message out of nested reading functions to `read_derive_input`, which catches it.
struct ReadFailure {
    std::string message;
};

[[noreturn]] void fail(std::string message) { throw ReadFailure{std::move(message)}; }

bool is_punct(std::optional<TokenTreeView> tree, char ch) {
    return tree && tree->is_punct() && tree->as_char() == ch;
}

// Asks for the spacing straight away, so callers first make sure that the tree is punctuation.
bool is_joint(TokenTreeView tree) { return tree.spacing() == Spacing::Joint; }

// The top-level trees of a stream, read one after another.
class Cursor {
public:
    explicit Cursor(TokenStreamView trees) : at_(trees.begin()), end_(trees.end()) {}

    bool done() const { return at_ == end_; }

    // Walks a copy of the iterator, so the cursor stays where it is. Looking past the end gives
    // nothing instead of running over it, which lets callers ask for `peek(1)` on the last tree.
    std::optional<TokenTreeView> peek(std::size_t ahead = 0) const {
        auto at = at_;
        for (; ahead > 0 && at != end_; --ahead) ++at;
        if (at == end_) return std::nullopt;
        return *at;
    }

    // Does not test for the end: call it after `peek`, or one of the tests built on it, has shown
    // that a tree is there.
    TokenTreeView next() { return *at_++; }

    bool punct(char ch, std::size_t ahead = 0) const { return is_punct(peek(ahead), ch); }

    // A `:` alone, not the start of `::`.
    bool colon() const { return punct(':') && !is_joint(*peek()); }

    // `::`
    bool path_separator() const { return punct(':') && is_joint(*peek()) && punct(':', 1); }

    // The identifier `word`, not written raw.
    bool keyword(std::string_view word, std::size_t ahead = 0) const {
        const auto tree = peek(ahead);
        return tree && tree->is_ident() && !tree->is_raw() && tree->text() == word;
    }

    bool group(Delimiter delimiter) const {
        const auto tree = peek();
        return tree && tree->is_group() && tree->delimiter() == delimiter;
    }

    // An identifier that may name an item or a parameter: no keyword unless written raw.
    bool name() const {
        const auto tree = peek();
        return tree && tree->is_ident() && (tree->is_raw() || !detail::is_keyword(tree->text()));
    }

    // The trees not yet read, as a view over their slots; the cursor does not move, so two calls
    // in a row give the same trees.
    TokenStreamView rest() const {
        if (done()) return {};
        return {at_.slot(), end_.slot()};
    }

private:
    detail::TreeIterator at_;
    detail::TreeIterator end_;
};

TokenTree expect_name(Cursor& cursor) {
    if (!cursor.name()) fail("expected identifier");
    return TokenTree(cursor.next());
}

// Reads `a`, `a::b` or `::a::b`. Segments are tested with `is_ident` and not with `name`, so
// keywords pass. A `::` must be followed by another segment, since the loop goes round to ask for
// one.
AttrPath attr_path(Cursor& cursor) {
    AttrPath path;
    if (cursor.path_separator()) {
        path.leading_colon = true;
        // `::` is two punctuation trees, so it takes two steps.
        cursor.next();
        cursor.next();
    }
    while (true) {
        const auto segment = cursor.peek();
        if (!segment || !segment->is_ident()) fail("expected an attribute path");
        path.segments.emplace_back(cursor.next());
        if (!cursor.path_separator()) return path;
        cursor.next();
        cursor.next();
    }
}

// Gives a value for exactly one string literal without a suffix: `"a"` has one, while `"a"x`, `1`
// and `concat!("a")` have none. Having none is no error, as the attribute keeps its tokens either
// way.
std::optional<std::string> plain_string_value(TokenStreamView expression) {
    if (expression.size() != 1) return std::nullopt;
    const TokenTreeView tree = *expression.begin();
    if (!tree.is_literal() || !tree.suffix().empty()) return std::nullopt;
    auto value = string_literal_value(tree);
    if (value.is_err()) return std::nullopt;
    return std::move(value).value();
}

// `#[...]`, at its `#`.
Attribute attribute(Cursor& cursor) {
    cursor.next();
    if (cursor.punct('!')) fail("an inner attribute is not permitted in this context");
    if (!cursor.group(Delimiter::Bracket)) fail("expected `[` after `#`");
    Cursor inner(cursor.next().stream());
    Attribute attribute;
    attribute.path = attr_path(inner);
    if (inner.done()) return attribute;
    // The group must be the last tree: `#[a(b)]` is a list, but `#[a(b) c]` falls through to the
    // failure at the end. The group is stored whole, with its delimiters.
    if (inner.peek()->is_group() && !inner.peek(1)) {
        attribute.form = AttrForm::List;
        attribute.tokens.push(inner.next());
        return attribute;
    }
    // An `=` with joint spacing is refused, so that `==` is not read as `=` and a value.
    if (inner.punct('=') && !is_joint(*inner.peek())) {
        inner.next();
        if (inner.done()) fail("expected an expression after `=`");
        attribute.form = AttrForm::NameValue;
        attribute.tokens = TokenStream(inner.rest());
        attribute.string_value = plain_string_value(inner.rest());
        return attribute;
    }
    fail("expected `=` or a delimited list after the attribute path");
}

// Without `pub` the default visibility comes back with no tokens and the cursor unmoved. After
// `pub`, a parenthesis must be a restriction, because the item's keyword is due next; anything
// else in it is therefore an error and is not left for a later reader.
Visibility visibility(Cursor& cursor) {
    Visibility visibility;
    if (!cursor.keyword("pub")) return visibility;
    visibility.tokens.push(cursor.next());
    visibility.kind = VisibilityKind::Public;
    if (!cursor.group(Delimiter::Parenthesis)) return visibility;
    const TokenTreeView restriction = cursor.next();
    Cursor inner(restriction.stream());
    // `pub(crate)` must hold its one word alone, whereas `pub(in a::b)` needs at least one tree
    // after `in`. The path itself is not checked further.
    const bool scope = (inner.keyword("crate") || inner.keyword("self") || inner.keyword("super")) && !inner.peek(1);
    if (!scope && !(inner.keyword("in") && inner.peek(1))) {
        fail("expected `crate`, `self`, `super` or `in` and a path in the visibility");
    }
    visibility.tokens.push(restriction);
    visibility.kind = VisibilityKind::Restricted;
    return visibility;
}

// Copies trees up to the first tree outside angle brackets for which `stop` holds (or up to
// the end); `->` is no closing bracket.
template <class Stop>
TokenStream scan(Cursor& cursor, Stop stop) {
    TokenStream out;
    // Counts open `<` alone, since round, square and curly brackets arrive as single group trees.
    // In `A<B, C>, D` the first `,` is met at depth 1 and copied; the second is met at depth 0,
    // where `stop` can see it.
    std::size_t depth = 0;
    while (!cursor.done()) {
        const TokenTreeView tree = *cursor.peek();
        // Tested before the depth changes, so a `>` that closes the caller's own parameter list is
        // left unread for the caller.
        if (depth == 0 && stop(tree)) break;
        if (tree.is_punct()) {
            // Copies the `-` here and the `>` at the end of the loop body, past the depth count.
            // Otherwise the arrow in `A<fn() -> B, C>` would close the `<` too early.
            if (tree.as_char() == '-' && is_joint(tree) && cursor.punct('>', 1)) {
                out.push(cursor.next());
            } else if (tree.as_char() == '<') {
                ++depth;
            } else if (tree.as_char() == '>' && depth > 0) {
                --depth;
            }
        }
        out.push(cursor.next());
    }
    return out;
}

bool ends_param(TokenTreeView tree) {
    return tree.is_punct() && (tree.as_char() == ',' || tree.as_char() == '>');
}

// The end of a type or const parameter's bounds: also an `=` standing alone, which starts the
// default.
bool ends_bounds(TokenTreeView tree) {
    return ends_param(tree) || (tree.is_punct() && tree.as_char() == '=' && !is_joint(tree));
}

GenericParam generic_param(Cursor& cursor) {
    TokenStream attributes;
    while (cursor.punct('#')) {
        // Attributes are kept as plain tokens, `#` and bracket group, and their content is not
        // parsed.
        attributes.push(cursor.next());
        if (!cursor.group(Delimiter::Bracket)) fail("expected `[` after `#`");
        attributes.push(cursor.next());
    }
    // A lifetime is two trees, the quote and the identifier. The identifier alone is stored, and
    // `split_for_impl` writes the quote back.
    if (cursor.punct('\'')) {
        cursor.next();
        const auto name = cursor.peek();
        if (!name || !name->is_ident()) fail("expected a lifetime");
        GenericParam param{GenericParamKind::Lifetime, std::move(attributes), TokenTree(cursor.next()), {}, {}};
        if (cursor.colon()) {
            cursor.next();
            param.bounds = scan(cursor, ends_param);
        }
        return param;
    }
    // Has to be tested before `name`, which refuses the keyword `const`.
    const bool is_const = cursor.keyword("const");
    if (is_const) cursor.next();
    if (!cursor.name()) fail("expected a generic parameter");
    // For `const N: usize = 3` the identifier is `N`, `bounds` holds the type `usize` and
    // `default_value` holds `3`.
    GenericParam param{is_const ? GenericParamKind::Const : GenericParamKind::Type, std::move(attributes),
                       TokenTree(cursor.next()), {}, {}};
    if (cursor.colon()) {
        cursor.next();
        param.bounds = scan(cursor, ends_bounds);
    }
    // A type parameter may have no bounds, even after a `:`, but a const parameter without a type
    // is an error.
    if (is_const && param.bounds.empty()) fail("expected `:` and the type of the const parameter");
    if (cursor.punct('=') && !is_joint(*cursor.peek())) {
        cursor.next();
        param.default_value = scan(cursor, ends_param);
        if (param.default_value.empty()) fail("expected a default after `=`");
    }
    return param;
}

// `<...>`, at its `<`.
std::vector<GenericParam> generic_params(Cursor& cursor) {
    cursor.next();
    std::vector<GenericParam> params;
    // Testing for `>` at the top of each round accepts both `<>` and a trailing comma, as in
    // `<T,>`.
    while (true) {
        if (cursor.done()) fail("expected `>` to close the generic parameters");
        if (cursor.punct('>')) break;
        params.push_back(generic_param(cursor));
        if (cursor.punct(',')) {
            cursor.next();
        } else if (!cursor.punct('>')) {
            fail("expected `,` or `>` after a generic parameter");
        }
    }
    cursor.next();
    return params;
}

// `trees` with a last punctuation made alone: it was joint with a `;` that they do not hold, and
// stays joint in no text that they are printed into.
TokenStream ending_alone(TokenStream trees) {
    std::optional<TokenTreeView> last;
    // Walks forward to find the last top-level tree; a group there counts as one tree and is
    // returned unchanged.
    for (const TokenTreeView tree : trees) last = tree;
    if (!last || !last->is_punct() || last->spacing() == Spacing::Alone) return trees;
    // Copies everything before the last tree and writes that punctuation anew. In `where T: A<B>;`
    // the final `>` was lexed as joint with the `;`, which the clause leaves out.
    TokenStream out(TokenStreamView(trees.first_slot(), last->head()));
    detail::Writer(out).punct(last->as_char(), Spacing::Alone);
    return out;
}

// No value means that there is no `where`; an empty stream means a `where` with nothing after it.
// The word itself is not stored. A brace inside angle brackets, as in `A<{ N }>`, does not end the
// clause, because `scan` asks for the stop at depth 0 alone.
std::optional<TokenStream> where_clause(Cursor& cursor) {
    if (!cursor.keyword("where")) return std::nullopt;
    cursor.next();
    return ending_alone(scan(cursor, [](TokenTreeView tree) {
        return (tree.is_group() && tree.delimiter() == Delimiter::Brace) || (tree.is_punct() && tree.as_char() == ';');
    }));
}

// The `where` clause stands before `{` or a bare `;`, but after the parentheses of a tuple struct,
// so it is looked for in both places. Each `next` on a body steps over the entire group.
void body(Cursor& cursor, ItemKind kind, Generics& generics) {
    generics.where_clause = where_clause(cursor);
    if (cursor.group(Delimiter::Brace)) {
        cursor.next();
    } else if (kind != ItemKind::Struct) {
        fail(kind == ItemKind::Enum ? "expected the enum's body: `{`" : "expected the union's body: `{`");
    } else if (!generics.where_clause && cursor.group(Delimiter::Parenthesis)) {
        cursor.next();
        // Reached when the first look found no clause, so this assignment overwrites nothing.
        generics.where_clause = where_clause(cursor);
        if (!cursor.punct(';')) fail("expected `;` after the tuple struct's fields");
        cursor.next();
    } else if (cursor.punct(';')) {
        cursor.next();
    } else {
        fail("expected the struct's body: `{`, `(` or `;`");
    }
}

DeriveInput derive_input(Cursor& cursor) {
    std::vector<Attribute> attributes;
    while (cursor.punct('#')) attributes.push_back(attribute(cursor));
    Visibility item_visibility = visibility(cursor);
    ItemKind kind;
    if (cursor.keyword("struct")) {
        kind = ItemKind::Struct;
    } else if (cursor.keyword("enum")) {
        kind = ItemKind::Enum;
    } else if (cursor.keyword("union") && cursor.peek(1) && cursor.peek(1)->is_ident()) {
        // `union` is not reserved and counts as the item's keyword when an identifier follows it.
        kind = ItemKind::Union;
    } else {
        fail("expected `struct`, `enum` or `union`");
    }
    cursor.next();
    TokenTree name = expect_name(cursor);
    Generics generics;
    if (cursor.punct('<')) generics.params = generic_params(cursor);
    body(cursor, kind, generics);
    // The stream must hold exactly one item; a second one, or a stray `;` after a braced body, is
    // an error.
    if (!cursor.done()) fail("unexpected tokens after the item");
    return DeriveInput{std::move(attributes), std::move(item_visibility), kind, std::move(name), std::move(generics)};
}

// `<` or `,` before `next`: joint when punctuation follows, as the text would lex.
void separator(detail::Writer& writer, char ch, const TokenStream& next) {
    // Follows the lexer, which does not count a quote as punctuation. Before an attribute's `#`
    // the separator is joint; before a parameter without attributes it stands alone.
    const bool joins = !next.empty() && (*next.begin()).is_punct() && (*next.begin()).as_char() != '\'';
    writer.punct(ch, joins ? Spacing::Joint : Spacing::Alone);
}

}  // namespace

torv::Result<DeriveInput, ReaderError> read_derive_input(TokenStreamView trees) {
    // Other exceptions, such as a failed allocation, pass through.
    try {
        Cursor cursor(trees);
        return torv::Ok(derive_input(cursor));
    } catch (ReadFailure& failure) {
        return torv::Err(ReaderError{std::move(failure.message)});
    }
}

// For `<'a, T: Copy = u8, const N: usize>` the impl side becomes `<'a, T: Copy, const N: usize>`
// and the type side `<'a, T, N>`. Defaults are dropped because Rust does not allow them on an
// `impl`. Without parameters both streams stay empty, with no `<>`.
SplitGenerics split_for_impl(const Generics& generics) {
    SplitGenerics split;
    if (!generics.params.empty()) {
        // The writers and the direct `append` and `push` calls below add to the same two streams,
        // so the order of the statements is the order of the tokens.
        detail::Writer impl(split.impl_generics);
        detail::Writer type(split.type_generics);
        for (std::size_t i = 0; i < generics.params.size(); ++i) {
            const GenericParam& param = generics.params[i];
            separator(impl, i == 0 ? '<' : ',', param.attributes);
            type.punct(i == 0 ? '<' : ',', Spacing::Alone);
            split.impl_generics.append(param.attributes);
            if (param.kind == GenericParamKind::Lifetime) {
                impl.punct('\'', Spacing::Joint);
                type.punct('\'', Spacing::Joint);
            } else if (param.kind == GenericParamKind::Const) {
                impl.ident("const", false);
            }
            split.impl_generics.push(param.ident);
            split.type_generics.push(param.ident);
            if (!param.bounds.empty()) {
                impl.punct(':', Spacing::Alone);
                split.impl_generics.append(param.bounds);
            }
        }
        impl.punct('>', Spacing::Alone);
        type.punct('>', Spacing::Alone);
    }
    // An empty clause is treated like a missing one, so no lone `where` is written.
    if (generics.where_clause && !generics.where_clause->empty()) {
        detail::Writer(split.where_clause).ident("where", false);
        split.where_clause.append(*generics.where_clause);
    }
    return split;
}

}  // namespace rust_syntax
