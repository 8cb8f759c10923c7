#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <type_traits>
#include <vector>

#include <rust_syntax/token.hpp>

namespace rust_syntax {

// A value for the placeholder `#name` of a template: a tree, or the trees of a stream (spliced
// as they are, without a group around them). It refers to the value, which must outlive the
// expansion; the trees are copied into the result, except that the result may take over the
// storage of a stream passed as an rvalue (`{"body", std::move(body)}`), which is then left
// empty: the template's text is put around it, and its trees are not copied.
class Splice {
public:
    Splice(std::string_view name, TokenStreamView trees) : name_(name), trees_(trees) {}
    Splice(std::string_view name, const TokenStream& trees) : Splice(name, trees.view()) {}
    Splice(std::string_view name, TokenStream&& trees) : name_(name), trees_(trees.view()), owned_(&trees) {}
    Splice(std::string_view name, TokenTreeView tree) : Splice(name, TokenStreamView(tree)) {}
    Splice(std::string_view name, const TokenTree& tree) : Splice(name, tree.view()) {}

    std::string_view name() const { return name_; }
    TokenStreamView trees() const { return trees_; }
    TokenStream* owned() const { return owned_; }

private:
    std::string_view name_;
    TokenStreamView trees_;
    TokenStream* owned_ = nullptr;
};

// A value for the placeholder `#name` of `quote_into`: trees, copied onto the stream being built
// (which may hold them itself), or a writer that appends the value's trees to that stream when
// the expansion reaches the placeholder. A writer lets templates nest inside one stream, each
// level written in place, without a stream of its own. It refers to the value or the writer,
// which must outlive the expansion.
class Fill {
public:
    Fill(std::string_view name, TokenStreamView trees) : name_(name), trees_(trees) {}
    Fill(std::string_view name, const TokenStream& trees) : Fill(name, trees.view()) {}
    Fill(std::string_view name, TokenTreeView tree) : Fill(name, TokenStreamView(tree)) {}
    Fill(std::string_view name, const TokenTree& tree) : Fill(name, tree.view()) {}
    template <class Write>
        requires std::is_invocable_v<const Write&, TokenStream&>
    Fill(std::string_view name, const Write& write)
        : name_(name), writer_(&write), call_([](const void* writer, TokenStream& out) {
              (*static_cast<const Write*>(writer))(out);
          }) {}

    std::string_view name() const { return name_; }
    void write(TokenStream& out) const {
        if (call_ != nullptr) {
            call_(writer_, out);
        } else {
            out.append(trees_);
        }
    }

private:
    std::string_view name_;
    TokenStreamView trees_;
    const void* writer_ = nullptr;
    void (*call_)(const void*, TokenStream&) = nullptr;
};

namespace detail {

// A template lexed once: its trees and where its placeholders are.
class Template {
public:
    // Fails with "invalid token stream" when `text` does not lex.
    explicit Template(std::string_view text);

    // Fails with "no value for `#NAME` in the template" when a placeholder has no value.
    TokenStream expand(std::initializer_list<Splice> values) const;
    // Appends the expansion to `out`; fails as `expand` does.
    void expand_into(TokenStream& out, std::initializer_list<Fill> values) const;

private:
    // The hole whose value the result takes over, if any (holes_.size() when none).
    std::size_t owned_hole(const Splice* const* hole_values, std::initializer_list<Splice> values) const;

    struct Hole {
        std::size_t at;            // the slot of the `#`
        std::size_t size;          // slots of the `#` and the name
        std::string_view name;     // in tokens_
        bool after_punct;          // a joint punctuation character stands right before the `#`
    };
    // A group of the template around the holes [first_hole, end_hole).
    struct Enclosing {
        std::size_t open;
        std::size_t close;
        std::size_t first_hole;
        std::size_t end_hole;
    };

    TokenStream tokens_;
    std::vector<Hole> holes_;
    std::vector<Enclosing> enclosing_;
};

template <std::size_t N>
struct TemplateText {
    consteval TemplateText(const char (&text)[N]) {
        for (std::size_t i = 0; i < N; ++i) chars[i] = text[i];
    }
    constexpr std::string_view view() const { return {chars, N - 1}; }
    char chars[N];
};

template <TemplateText text>
const Template& compiled() {
    static const Template lexed(text.view());
    return lexed;
}

}  // namespace detail

// The trees of a Rust template in which `#name` stands for the value given for `name`:
//
//     quote<"state.rule(Rule::#name, |state| { #body })">({{"name", raw_ident(rule_name)},
//                                                          {"body", body}})
//
// A template is lexed once per process, on its first expansion (thread-safe). A punctuation
// character written right before a placeholder stays joint only when the value starts with
// punctuation.
template <detail::TemplateText text>
TokenStream quote(std::initializer_list<Splice> values = {}) {
    return detail::compiled<text>().expand(values);
}

// The trees of the template appended to `out`, each placeholder filled by its value in template
// order, a writer's trees written straight onto `out`:
//
//     quote_into<"state.optional(|state| { #inner })">(out, {{"inner", [&](TokenStream& out) {
//         write_expr(inner, out);
//     }}});
template <detail::TemplateText text>
void quote_into(TokenStream& out, std::initializer_list<Fill> values = {}) {
    detail::compiled<text>().expand_into(out, values);
}

}  // namespace rust_syntax
