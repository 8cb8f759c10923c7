#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <torv_meta/ast.hpp>
#include <torv_meta/optimizer.hpp>

namespace torv_meta::optimizer::skipper {

// The most strings that one SkipUntil looks for. A rule that refers twice to the next of a
// chain of such rules doubles the strings at every link, so 30 short rules could ask for a
// billion; a skip pattern with more strings than this stays the repetition it was.
inline constexpr std::size_t MAX_SKIP_STRINGS = 256;

// The strings that skip patterns look for, with each rule's strings worked out once.
class SkipStrings {
public:
    explicit SkipStrings(const RuleMap& rules) : rules_(rules) {}

    // The texts of `expr` in written order, when it is a literal, a reference to a rule of this
    // form, or a right-nested choice of those, and they are at most MAX_SKIP_STRINGS; else
    // nothing. The texts point into `expr` and into the rule map.
    std::optional<std::vector<std::string_view>> of(const ast::Expr& expr);

private:
    using Strings = std::vector<std::string_view>;
    // What is known of a rule's strings: whether they are worked out, and what they are when
    // it has some.
    struct Known {
        bool done = false;
        std::optional<Strings> strings;
    };

    // The texts of `expr` as `of` gives them, with the rules it refers to taken only from
    // what is known of them.
    std::optional<Strings> collect(const ast::Expr& expr) const;
    // Works out the strings of the rule `name` and of every rule that they need.
    void work_out(std::string_view name);

    const RuleMap& rules_;
    std::unordered_map<std::string_view, Known> by_rule_;  // keys point into the rule map
};

// The bodies of `rules` that are a literal, a reference or a right-nested choice of those, by
// rule name, the later of two rules with one name winning: no other body can give strings, so
// the strings of skip patterns are worked out from these alone.
RuleMap bodies_of_strings(const std::vector<ast::Rule>& rules);

// In an atomic rule, replaces `(!choice-of-literals ~ ANY)*` by a SkipUntil over the literals,
// following references to rules through `strings`. Other rules come back unchanged.
ast::Rule skip(ast::Rule rule, SkipStrings& strings);
// The same with the strings of `rules` worked out for this rule alone.
ast::Rule skip(ast::Rule rule, const RuleMap& rules);

}  // namespace torv_meta::optimizer::skipper
