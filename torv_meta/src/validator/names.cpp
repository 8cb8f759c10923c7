/*
 * Checks the rule names of a parsed grammar: names that are reserved, defined twice, or called
 * without a definition. validate_pairs gathers the spans of definitions and calls, runs the three
 * checks over them, and returns either their errors together or the built-in names that the
 * grammar relies on. The checks themselves are helpers that take an ErrorMaker, so a full run
 * shares one, while the wrappers at the end run a single check with their own.
 */
#include <array>
#include <string>

#include <torv/unicode.hpp>

#include "errors.hpp"

namespace torv_meta::validator {

const std::unordered_set<std::string_view>& TORV_KEYWORDS() {
    static const std::unordered_set<std::string_view> keywords{
        "_", "ANY", "DROP", "EOI", "PEEK", "PEEK_ALL", "POP", "POP_ALL", "PUSH", "SOI",
    };
    return keywords;
}

// Filled once, on the first call. The set keeps views, so the property names need storage that
// lasts as long as the program, as the literals here have. Names such as ASCII_DIGIT that are not
// also in TORV_KEYWORDS may be defined by a grammar.
const std::unordered_set<std::string_view>& BUILTINS() {
    static const std::unordered_set<std::string_view> builtins = [] {
        static constexpr std::array<std::string_view, 19> fixed = {
            "ANY", "DROP", "EOI", "PEEK", "PEEK_ALL", "POP", "POP_ALL", "SOI", "ASCII_DIGIT",
            "ASCII_NONZERO_DIGIT", "ASCII_BIN_DIGIT", "ASCII_OCT_DIGIT", "ASCII_HEX_DIGIT",
            "ASCII_ALPHA_LOWER", "ASCII_ALPHA_UPPER", "ASCII_ALPHA", "ASCII_ALPHANUMERIC",
            "ASCII", "NEWLINE",
        };
        std::unordered_set<std::string_view> names(fixed.begin(), fixed.end());
        for (const std::string_view name : torv::unicode::unicode_property_names())
            names.insert(name);
        return names;
    }();
    return builtins;
}

namespace {

std::vector<Error> keyword_errors(const std::vector<torv::Span>& definitions, ErrorMaker& error) {
    std::vector<Error> errors;
    for (const torv::Span& span : definitions) {
        if (TORV_KEYWORDS().contains(span.as_str()))
            errors.push_back(error(std::string(span.as_str()) + " is a torv keyword", span));
    }
    return errors;
}

std::vector<Error> duplicate_errors(const std::vector<torv::Span>& definitions, ErrorMaker& error) {
    std::vector<Error> errors;
    std::unordered_set<std::string_view> seen;
    for (const torv::Span& span : definitions) {
        // insert reports false for a name already in the set, so the first definition passes and
        // later ones are reported: a, b, a, a gives two errors, at the third and fourth spans.
        if (!seen.insert(span.as_str()).second)
            errors.push_back(error("rule " + std::string(span.as_str()) + " already defined", span));
    }
    return errors;
}

std::vector<Error> undefined_errors(const std::vector<torv::Span>& definitions,
                                    const std::vector<torv::Span>& called, ErrorMaker& error) {
    std::unordered_set<std::string_view> defined;
    // The definitions all go in before a call is looked up, so a rule may call itself or one
    // defined further down.
    for (const torv::Span& span : definitions) defined.insert(span.as_str());
    std::vector<Error> errors;
    for (const torv::Span& span : called) {
        const std::string_view name = span.as_str();
        if (!defined.contains(name) && !BUILTINS().contains(name))
            errors.push_back(error("rule " + std::string(name) + " is undefined", span));
    }
    return errors;
}

}  // namespace

torv::Result<std::vector<std::string_view>, std::vector<Error>> validate_pairs(
    torv::Pairs<Rule> pairs) {
    std::vector<torv::Span> definitions;
    std::vector<torv::Span> called;
    for (const torv::Pair<Rule>& pair : pairs) {
        if (pair.as_rule() != Rule::grammar_rule) continue;
        const std::optional<torv::Pair<Rule>> name = pair.into_inner().next();
        // A grammar_rule pair that starts with a line_doc, or has no children, defines no rule.
        if (name && name->as_rule() != Rule::line_doc) definitions.push_back(name->as_span());
        // Flattened so that identifiers are found at any depth of the rule's body.
        torv::FlatPairs<Rule> inner = pair.into_inner().flatten();
        inner.next_start();  // the rule's own name
        for (const torv::Pair<Rule>& each : inner)
            if (each.as_rule() == Rule::identifier) called.push_back(each.as_span());
    }

    ErrorMaker error;
    std::vector<Error> errors = keyword_errors(definitions, error);
    append(errors, duplicate_errors(definitions, error));
    append(errors, undefined_errors(definitions, called, error));
    if (!errors.empty()) return torv::Err(std::move(errors));

    std::unordered_set<std::string_view> defined;
    for (const torv::Span& span : definitions) defined.insert(span.as_str());
    std::unordered_set<std::string_view> referred;
    for (const torv::Span& span : called) referred.insert(span.as_str());
    // With no errors left, a called name without a definition must be in BUILTINS. The set gives
    // each name once but in no fixed order, and the result holds views, so the text behind the
    // spans must outlive it.
    std::vector<std::string_view> builtins;
    for (const std::string_view name : referred)
        if (!defined.contains(name)) builtins.push_back(name);
    return torv::Ok(std::move(builtins));
}

std::vector<Error> validate_torv_keywords(const std::vector<torv::Span>& definitions) {
    ErrorMaker error;
    return keyword_errors(definitions, error);
}

std::vector<Error> validate_already_defined(const std::vector<torv::Span>& definitions) {
    ErrorMaker error;
    return duplicate_errors(definitions, error);
}

std::vector<Error> validate_undefined(const std::vector<torv::Span>& definitions,
                                      const std::vector<torv::Span>& called) {
    ErrorMaker error;
    return undefined_errors(definitions, called, error);
}

}  // namespace torv_meta::validator
