#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <torv/iterators/pairs.hpp>
#include <torv/panic.hpp>

namespace torv {

enum class Associativity { Left, Right };

// Where an operator stands; an infix operator also has its associativity.
class Affix {
public:
    enum class Kind { Prefix, Postfix, Infix };

    static constexpr Affix prefix() noexcept { return Affix(Kind::Prefix, Associativity::Left); }
    static constexpr Affix postfix() noexcept { return Affix(Kind::Postfix, Associativity::Left); }
    static constexpr Affix infix(Associativity associativity) noexcept {
        return Affix(Kind::Infix, associativity);
    }

    constexpr Kind kind() const noexcept { return kind_; }
    // Meaningful for an infix operator only.
    constexpr Associativity associativity() const noexcept { return associativity_; }

    friend constexpr bool operator==(const Affix&, const Affix&) = default;

private:
    constexpr Affix(Kind kind, Associativity associativity) noexcept
        : kind_(kind), associativity_(associativity) {}

    Kind kind_;
    Associativity associativity_;
};

// One operator, with any further operators of the same precedence level chained behind it.
template <class R>
struct Op {
    static Op infix(R rule, Associativity associativity) {
        return Op{rule, Affix::infix(associativity), nullptr};
    }
    static Op prefix(R rule) { return Op{rule, Affix::prefix(), nullptr}; }
    static Op postfix(R rule) { return Op{rule, Affix::postfix(), nullptr}; }

    // `first | second`: one level holding both, `first`'s chain before `second`'s.
    friend Op operator|(Op first, Op second) {
        Op* last = &first;
        while (last->next) last = last->next.get();
        last->next = std::make_unique<Op>(std::move(second));
        return first;
    }

    R rule;
    Affix affix;
    std::unique_ptr<Op> next;
};

template <class R, class Primary, class Prefix, class Postfix, class Infix>
class PrattParserMap;

// The place of a mapping that has not been given.
struct Unmapped {};

// The operator table: each `op` adds a level that binds more strongly than the ones before.
template <class R>
class PrattParser {
public:
    struct Entry {
        Affix affix;
        std::uint32_t precedence;
    };

    PrattParser() = default;

    PrattParser op(Op<R> level) && {
        precedence_ += 10;
        for (const Op<R>* entry = &level; entry != nullptr; entry = entry->next.get()) {
            operators_.insert_or_assign(entry->rule, Entry{entry->affix, precedence_});
            switch (entry->affix.kind()) {
                case Affix::Kind::Prefix: has_prefix_ = true; break;
                case Affix::Kind::Postfix: has_postfix_ = true; break;
                case Affix::Kind::Infix: has_infix_ = true; break;
            }
        }
        return std::move(*this);
    }

    // A map over this table, which must outlive it.
    template <class Primary>
    PrattParserMap<R, Primary, Unmapped, Unmapped, Unmapped> map_primary(Primary primary) const& {
        return {*this, std::move(primary), {}, {}, {}};
    }
    template <class Primary>
    void map_primary(Primary primary) && = delete;

    std::uint32_t precedence() const noexcept { return precedence_; }
    const std::map<R, Entry>& operators() const noexcept { return operators_; }
    bool has_prefix() const noexcept { return has_prefix_; }
    bool has_postfix() const noexcept { return has_postfix_; }
    bool has_infix() const noexcept { return has_infix_; }

private:
    std::uint32_t precedence_ = 10;
    std::map<R, Entry> operators_;
    bool has_prefix_ = false;
    bool has_postfix_ = false;
    bool has_infix_ = false;
};

// A table with the caller's mappings: `parse` folds operands and operators into one result.
template <class R, class Primary, class Prefix, class Postfix, class Infix>
class PrattParserMap {
public:
    using Value = std::decay_t<std::invoke_result_t<Primary&, Pair<R>>>;

    template <class F>
    PrattParserMap<R, Primary, F, Postfix, Infix> map_prefix(F prefix) && {
        return {*parser_, std::move(primary_), std::move(prefix), std::move(postfix_), std::move(infix_)};
    }
    template <class F>
    PrattParserMap<R, Primary, Prefix, F, Infix> map_postfix(F postfix) && {
        return {*parser_, std::move(primary_), std::move(prefix_), std::move(postfix), std::move(infix_)};
    }
    template <class F>
    PrattParserMap<R, Primary, Prefix, Postfix, F> map_infix(F infix) && {
        return {*parser_, std::move(primary_), std::move(prefix_), std::move(postfix_), std::move(infix)};
    }

    Value parse(Pairs<R> pairs) {
        Lookahead lookahead(std::move(pairs));
        return expr(lookahead);
    }

private:
    template <class, class, class, class, class>
    friend class PrattParserMap;
    friend class PrattParser<R>;

    using Entry = typename PrattParser<R>::Entry;

    PrattParserMap(const PrattParser<R>& parser, Primary primary, Prefix prefix, Postfix postfix,
                   Infix infix)
        : parser_(&parser), primary_(std::move(primary)), prefix_(std::move(prefix)),
          postfix_(std::move(postfix)), infix_(std::move(infix)) {}

    // The pairs with the next one taken ahead.
    class Lookahead {
    public:
        explicit Lookahead(Pairs<R> pairs) : rest_(std::move(pairs)), front_(rest_.next()) {}

        const std::optional<Pair<R>>& peek() const noexcept { return front_; }
        std::optional<Pair<R>> next() {
            std::optional<Pair<R>> pair = std::move(front_);
            front_ = rest_.next();
            return pair;
        }

    private:
        Pairs<R> rest_;
        std::optional<Pair<R>> front_;
    };

    // An operator waiting for the operand on its right: a prefix operator, or an infix operator
    // with its left operand. `limit` is the binding limit of the expression it stands in.
    struct Pending {
        Pair<R> op;
        std::optional<Value> left;
        std::uint32_t limit;
    };

    // Precedence climbing with the pending operators on a stack of their own, so that long
    // right-associative or prefix chains do not deepen the call stack. Whenever `left` is
    // empty an operand is due; `limit` is the binding limit of the innermost expression.
    Value expr(Lookahead& pairs) {
        std::vector<Pending> pending;
        std::uint32_t limit = 0;
        std::optional<Value> left;
        for (;;) {
            if (!left) {
                left = nud(pairs, pending, limit);
            } else if (limit < lbp(pairs)) {
                left = led(pairs, pending, limit, std::move(*left));
            } else if (pending.empty()) {
                return std::move(*left);
            } else {
                left = apply(pending, limit, std::move(*left));
            }
        }
    }

    // Maps an operand, or sets a prefix operator aside until its operand is parsed.
    std::optional<Value> nud(Lookahead& pairs, std::vector<Pending>& pending, std::uint32_t& limit) {
        std::optional<Pair<R>> pair = pairs.next();
        if (!pair) throw Panic("Pratt parsing expects non-empty Pairs");
        const Entry* entry = find(*pair);
        if (entry == nullptr) return primary_(std::move(*pair));
        if (entry->affix.kind() != Affix::Kind::Prefix)
            throw Panic("Expected prefix or primary expression, found " + pair->to_string());
        pending.push_back(Pending{std::move(*pair), std::nullopt, limit});
        limit = entry->precedence - 1;
        return std::nullopt;
    }

    // Maps a postfix operator, or sets an infix operator aside until its right operand is parsed.
    std::optional<Value> led(Lookahead& pairs, std::vector<Pending>& pending, std::uint32_t& limit,
                              Value left) {
        Pair<R> pair = *pairs.next();
        const Entry* entry = find(pair);
        if (entry == nullptr || entry->affix.kind() == Affix::Kind::Prefix)
            throw Panic("Expected postfix or infix expression, found " + pair.to_string());
        if (entry->affix.kind() == Affix::Kind::Postfix) {
            if constexpr (std::is_same_v<Postfix, Unmapped>)
                throw Panic(unmapped_message(pair, "postfix"));
            else
                return postfix_(std::move(left), std::move(pair));
        }
        pending.push_back(Pending{std::move(pair), std::move(left), limit});
        const bool left_associative = entry->affix.associativity() == Associativity::Left;
        limit = left_associative ? entry->precedence : entry->precedence - 1;
        return std::nullopt;
    }

    // The binding power of the next pair: 0 at the end.
    std::uint32_t lbp(const Lookahead& pairs) const {
        const std::optional<Pair<R>>& pair = pairs.peek();
        if (!pair) return 0;
        const Entry* entry = find(*pair);
        if (entry == nullptr) throw Panic("Expected operator, found " + pair->to_string());
        return entry->precedence;
    }

    // Maps the innermost pending operator over its finished operand.
    Value apply(std::vector<Pending>& pending, std::uint32_t& limit, Value operand) {
        Pending waiting = std::move(pending.back());
        pending.pop_back();
        limit = waiting.limit;
        if (!waiting.left) {
            if constexpr (std::is_same_v<Prefix, Unmapped>)
                throw Panic(unmapped_message(waiting.op, "prefix"));
            else
                return prefix_(std::move(waiting.op), std::move(operand));
        }
        if constexpr (std::is_same_v<Infix, Unmapped>)
            throw Panic(unmapped_message(waiting.op, "infix"));
        else
            return infix_(std::move(*waiting.left), std::move(waiting.op), std::move(operand));
    }

    const Entry* find(const Pair<R>& pair) const {
        const auto found = parser_->operators().find(pair.as_rule());
        return found == parser_->operators().end() ? nullptr : &found->second;
    }

    static std::string unmapped_message(const Pair<R>& op, const char* affix) {
        return "Could not map " + op.to_string() + ", no `.map_" + affix + "(...)` specified";
    }

    const PrattParser<R>* parser_;
    Primary primary_;
    [[no_unique_address]] Prefix prefix_;
    [[no_unique_address]] Postfix postfix_;
    [[no_unique_address]] Infix infix_;
};

}  // namespace torv
