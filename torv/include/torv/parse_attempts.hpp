#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace torv {

// Whether parser states record the detailed token attempts; read when a state is made.
inline std::atomic<bool> ERROR_DETAIL{false};

inline void set_error_detail(bool enabled) { ERROR_DETAIL.store(enabled, std::memory_order_relaxed); }

// One token attempt: an exact string, a case-insensitive string, a character range or a
// built-in rule without a text of its own.
namespace parsing_token {
struct Literal {
    std::string text;
    friend bool operator==(const Literal&, const Literal&) = default;
};
struct InsensitiveLiteral {
    std::string text;
    friend bool operator==(const InsensitiveLiteral&, const InsensitiveLiteral&) = default;
};
struct Range {
    char32_t start;
    char32_t end;
    friend bool operator==(const Range&, const Range&) = default;
};
struct BuiltinRule {
    friend bool operator==(const BuiltinRule&, const BuiltinRule&) = default;
};
}  // namespace parsing_token

using ParsingToken = std::variant<parsing_token::Literal, parsing_token::InsensitiveLiteral,
                                  parsing_token::Range, parsing_token::BuiltinRule>;

// What a call stack ends in: a rule, or some token attempt.
template <class R>
class ParseAttempt {
public:
    static ParseAttempt rule(R rule) { return ParseAttempt(rule); }
    static ParseAttempt token() { return ParseAttempt(std::nullopt); }

    bool is_token() const noexcept { return !rule_.has_value(); }
    // The rule of a `Rule` attempt; absent for a token attempt.
    std::optional<R> as_rule() const noexcept { return rule_; }

    friend bool operator==(const ParseAttempt&, const ParseAttempt&) = default;

private:
    explicit ParseAttempt(std::optional<R> rule) : rule_(rule) {}
    std::optional<R> rule_;
};

template <class R>
struct RulesCallStack {
    explicit RulesCallStack(ParseAttempt<R> attempt) : innermost_attempt(attempt) {}

    ParseAttempt<R> innermost_attempt;
    std::optional<R> parent_rule;

    friend bool operator==(const RulesCallStack&, const RulesCallStack&) = default;
};

// The detailed record of one parse: the tokens tried at the farthest offset that token
// attempts reached, the tokens matched there inside a negative lookahead, and short chains of
// the rules in which the attempts were made.
template <class R>
class ParseAttempts {
public:
    ParseAttempts() : ParseAttempts(ERROR_DETAIL.load(std::memory_order_relaxed)) {}

    explicit ParseAttempts(bool detailed) : enabled(detailed) {
        if (enabled) {
            call_stacks.reserve(20);
            expected_tokens.reserve(30);
            unexpected_tokens.reserve(30);
        }
    }

    std::size_t call_stacks_number() const noexcept { return call_stacks.size(); }

    void try_add_new_token(ParsingToken token, std::size_t start, std::size_t pos, bool negative) {
        if (pos > max_pos) {
            if (negative) {
                if (start <= max_pos) unexpected_tokens.push_back(std::move(token));
                return;
            }
            nullify_expected_tokens(pos);
            expected_tokens.push_back(std::move(token));
            call_stacks.emplace_back(ParseAttempt<R>::token());
        } else if (pos == max_pos) {
            (negative ? unexpected_tokens : expected_tokens).push_back(std::move(token));
            call_stacks.emplace_back(ParseAttempt<R>::token());
        }
    }

    // Folds the call stacks from index `start` on under `rule`.
    void try_add_new_stack_rule(R rule, std::size_t start) {
        bool saw_token = false;
        std::vector<RulesCallStack<R>> rule_stacks;
        for (std::size_t i = start; i < call_stacks.size(); ++i) {
            if (call_stacks[i].innermost_attempt.is_token()) {
                saw_token = true;
            } else {
                rule_stacks.push_back(call_stacks[i]);
            }
        }
        if (saw_token && rule_stacks.empty()) rule_stacks.emplace_back(ParseAttempt<R>::token());
        call_stacks.erase(call_stacks.begin() + static_cast<std::ptrdiff_t>(start), call_stacks.end());
        if (rule_stacks.size() >= 4) {
            call_stacks.emplace_back(ParseAttempt<R>::rule(rule));
            return;
        }
        for (RulesCallStack<R>& stack : rule_stacks) {
            if (stack.innermost_attempt.is_token()) {
                stack.innermost_attempt = ParseAttempt<R>::rule(rule);
            } else {
                stack.parent_rule = rule;
            }
            call_stacks.push_back(std::move(stack));
        }
    }

    void nullify_expected_tokens(std::size_t new_max_pos) {
        call_stacks.clear();
        expected_tokens.clear();
        unexpected_tokens.clear();
        max_pos = new_max_pos;
    }

    bool enabled;
    std::vector<RulesCallStack<R>> call_stacks;
    std::vector<ParsingToken> expected_tokens;
    std::vector<ParsingToken> unexpected_tokens;
    std::size_t max_pos = 0;
};

}  // namespace torv
