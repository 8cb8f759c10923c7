#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <torv/iterators/queueable_token.hpp>
#include <torv/iterators/token_queue.hpp>
#include <torv/panic.hpp>
#include <torv/parse_attempts.hpp>
#include <torv/position.hpp>
#include <torv/span.hpp>
#include <torv/stack.hpp>

namespace torv {

// Atomic: rules make no tokens and record no attempts, and no implicit whitespace is skipped.
// CompoundAtomic: rules make tokens and record attempts; no implicit whitespace is skipped.
// NonAtomic: rules make tokens; whitespace is skipped between the items of sequences.
enum class Atomicity : std::uint8_t { Atomic, CompoundAtomic, NonAtomic };

// Whether the parse is inside a positive or a negative lookahead; only outside any
// lookahead do rules put tokens into the queue.
enum class Lookahead : std::uint8_t { Positive, Negative, None };

// A string either borrowed or shared: Borrowed, then Arc.
using BorrowedOrArc = std::variant<std::string_view, std::shared_ptr<const std::string>>;

// One entry of the match stack: Span, then Literal.
using SpanOrLiteral = std::variant<Span, BorrowedOrArc>;

// The number of combinator calls after which every parse fails; 0 means no limit. Read when a
// parser state is made.
inline std::atomic<std::size_t> CALL_LIMIT{0};

inline void set_call_limit(std::size_t limit) { CALL_LIMIT.store(limit, std::memory_order_relaxed); }

// The process-wide settings one parse runs under, read once, when the parse begins.
struct ParseSettings {
    std::size_t call_limit = CALL_LIMIT.load(std::memory_order_relaxed);
    bool error_detail = ERROR_DETAIL.load(std::memory_order_relaxed);
};

// Counts the combinator calls of one parse against its limit. Without a limit nothing can
// observe the count, so nothing is counted and a call costs one test.
class CallLimitTracker {
public:
    explicit CallLimitTracker(std::size_t limit) : limit_(limit) {}

    // Whether a call was refused. From then on the parse cannot be trusted to have matched what
    // its rules say: a repetition or an option takes the refused call for its end.
    bool limit_reached() const noexcept { return refused_; }

    // Counts one call; false once the limit is reached.
    [[gnu::always_inline]] bool count_call() noexcept {
        if (limit_ == 0) [[likely]]
            return true;
        if (calls_ >= limit_) {
            refused_ = true;
            return false;
        }
        ++calls_;
        return true;
    }

    // (calls so far, limit), or nothing without a limit.
    [[gnu::always_inline]] std::optional<std::pair<std::size_t, std::size_t>> depth_and_limit()
        const noexcept {
        if (limit_ == 0) return std::nullopt;
        return std::pair{calls_, limit_};
    }

private:
    std::size_t limit_;
    std::size_t calls_ = 0;
    bool refused_ = false;
};

// Whether a parse records its rule attempts (and, with the error detail on, its token
// attempts) for the report of a failure. Nothing of the record is read when a parse succeeds.
enum class Attempts : std::uint8_t { Recorded, Unrecorded };

// What a state keeps for error reports and call limits. AsChosen: what its maker chose, the
// attempt record on or off and a call limit or none. None: nothing; its operations test
// neither, as constants known when the program is compiled, so that rules run on it spend
// nothing on them. It records no attempt and counts no call. Rule functions written as
// templates over the state run on both.
enum class Bookkeeping : std::uint8_t { AsChosen, None };

// The context of a state that keeps nothing for its parser.
struct NoContext {};

namespace internal {
struct ParserStateAccess;
}  // namespace internal

// The mutable state of one parse over one input text: the position, the token queue, the
// record of the farthest rule attempts, the match stack and the call counter. Rule functions
// take it by reference and combine its operations with && and ||; every operation returns
// whether it matched. `Context` is what a parser keeps of its own for the length of one parse,
// made with the state and dropped with it.
template <class R, Bookkeeping B = Bookkeeping::AsChosen, class Context = NoContext>
class ParserState {
    static constexpr bool lean = B == Bookkeeping::None;
    friend internal::ParserStateAccess;

public:
    using Token = QueueableToken<R>;

    explicit ParserState(std::string_view input, ParseSettings settings = {},
                         Attempts attempts = Attempts::Recorded)
        requires(!lean)
        : ParserState(input, settings, attempts == Attempts::Recorded) {}

    explicit ParserState(std::string_view input)
        requires(lean)
        : ParserState(input, ParseSettings{.call_limit = 0, .error_detail = false}, false) {}

    ParserState(const ParserState&) = delete;
    ParserState& operator=(const ParserState&) = delete;

    const Position& position() const noexcept { return position_; }
    Atomicity atomicity() const noexcept { return atomicity_; }
    Lookahead lookahead_mode() const noexcept { return lookahead_; }
    const iterators::TokenQueue<R>& queue() const noexcept { return queue_; }
    // Moves the queue out, leaving an empty one.
    iterators::TokenQueue<R> take_queue() noexcept { return std::exchange(queue_, {}); }
    bool records_attempts() const noexcept {
        if constexpr (lean) return false;
        return records_attempts_;
    }
    const std::vector<R>& expected_rules() const noexcept { return expected_rules_; }
    std::vector<R>& expected_rules() noexcept { return expected_rules_; }
    const std::vector<R>& unexpected_rules() const noexcept { return unexpected_rules_; }
    std::vector<R>& unexpected_rules() noexcept { return unexpected_rules_; }
    std::size_t farthest_pos() const noexcept { return farthest_pos_; }
    const Stack<SpanOrLiteral>& stack() const noexcept { return stack_; }
    Stack<SpanOrLiteral>& stack() noexcept { return stack_; }
    const ParseAttempts<R>& parse_attempts() const noexcept { return parse_attempts_; }
    const CallLimitTracker& call_limit_tracker() const noexcept { return call_limit_tracker_; }
    Context& context() noexcept { return context_; }
    const Context& context() const noexcept { return context_; }

    // Runs `body` as the body of `rule`: queues its Start and End tokens when it matches
    // outside any lookahead and not atomically, and records the attempt for the error report.
    template <class F>
    [[nodiscard, gnu::always_inline]] bool rule(R rule, F&& body) {
        if (!inc_call_check_limit()) return false;
        // The body leaves the atomicity and the lookahead mode as it found them.
        const bool tokens = makes_tokens();
        const std::size_t start = position_.pos();
        const std::size_t index = queue_.size();
        // Read once, so that the mark is made only where it is used.
        const bool recording = records_attempts();
        AttemptMark mark;
        if (recording) [[unlikely]]
            mark = mark_attempts(start);
        if (tokens) queue_.push_back(Token::start(0, start));

        const bool matched = body(*this);
        if (recording) [[unlikely]]
            record_rule_attempt(rule, start, mark, matched);
        if (!matched) {
            if (tokens) queue_.truncate(index);
            return false;
        }
        if (tokens) {
            if (index >= queue_.size() || !queue_[index].is_start()) unreachable();
            queue_[index].set_end_index(queue_.size());
            queue_.push_back(Token::end(index, rule, position_.pos()));
        }
        return true;
    }

    // Runs `body`; when it fails, puts back the position and the queue.
    template <class F>
    [[nodiscard, gnu::always_inline]] bool sequence(F&& body) {
        if (!inc_call_check_limit()) return false;
        const std::size_t queue_length = queue_.size();
        const std::size_t initial = position_.pos();
        if (body(*this)) return true;
        move_to(initial);
        queue_.truncate(queue_length);
        return false;
    }

    // Runs `body` and succeeds either way; a failing body must leave the state as it found it.
    template <class F>
    [[nodiscard, gnu::always_inline]] bool optional(F&& body) {
        if (!inc_call_check_limit()) return false;
        static_cast<void>(body(*this));
        return true;
    }

    // Runs `body` until it fails, then succeeds. The body must fail once it makes no progress.
    template <class F>
    [[nodiscard, gnu::always_inline]] bool repeat(F&& body) {
        if (!inc_call_check_limit()) return false;
        while (body(*this)) {
        }
        return true;
    }

    // Runs `body` under `atomicity`, then puts the previous atomicity back.
    template <class F>
    [[nodiscard, gnu::always_inline]] bool atomic(Atomicity atomicity, F&& body) {
        if (!inc_call_check_limit()) return false;
        const Atomicity initial = atomicity_;
        atomicity_ = atomicity;
        const bool matched = body(*this);
        atomicity_ = initial;
        return matched;
    }

    // Runs `body` without consuming input or changing the match stack; a negative lookahead
    // succeeds when the body fails.
    template <class F>
    [[nodiscard, gnu::always_inline]] bool lookahead(bool is_positive, F&& body) {
        if (!inc_call_check_limit()) return false;
        const Lookahead initial_mode = lookahead_;
        if (is_positive) {
            if (lookahead_ == Lookahead::None) lookahead_ = Lookahead::Positive;
        } else {
            lookahead_ = lookahead_ == Lookahead::Negative ? Lookahead::Positive : Lookahead::Negative;
        }
        const std::size_t initial = position_.pos();
        checkpoint();
        const bool matched = body(*this);
        move_to(initial);
        lookahead_ = initial_mode;
        restore();
        return matched == is_positive;
    }

    // The detailed record is tested first, so that where it is off nothing but the match
    // stands between consecutive matches.
    [[nodiscard, gnu::always_inline]] bool match_string(std::string_view text) {
        if (!lean && parse_attempts_.enabled) [[unlikely]]
            return match_string_recorded(text);
        return position_.match_string(text);
    }

    // Matches one character in [low, high], both included.
    [[nodiscard, gnu::always_inline]] bool match_range(char32_t low, char32_t high) {
        if (!lean && parse_attempts_.enabled) [[unlikely]]
            return match_range_recorded(low, high);
        return position_.match_range(low, high);
    }

    [[nodiscard, gnu::always_inline]] bool skip(std::size_t count) { return position_.skip(count); }

    // Moves to the nearest occurrence of one of `texts`, or to the end of the input; always
    // succeeds.
    [[nodiscard]] bool skip_until(std::span<const std::string_view> texts) {
        static_cast<void>(position_.skip_until(texts));
        return true;
    }
    [[nodiscard]] bool skip_until(std::initializer_list<std::string_view> texts) {
        return skip_until(std::span<const std::string_view>(texts.begin(), texts.size()));
    }

    [[nodiscard]] bool start_of_input() const noexcept { return position_.at_start(); }
    [[nodiscard]] bool end_of_input() const noexcept { return position_.at_end(); }

    [[gnu::always_inline]] void checkpoint() { stack_.snapshot(); }
    [[gnu::always_inline]] void restore() { stack_.restore(); }

    // The number of rule attempts recorded at `pos`: all of them at the farthest position,
    // none elsewhere.
    [[gnu::always_inline]] std::size_t attempts_at(std::size_t pos) const noexcept {
        return pos == farthest_pos_ ? expected_rules_.size() + unexpected_rules_.size() : 0;
    }

    // Records an attempt of `rule` begun at `pos`: expected when it failed outside a negative
    // lookahead, unexpected when it matched inside one. Only the farthest position is kept,
    // and a rule whose body recorded exactly one attempt there leaves that one in its place.
    [[gnu::always_inline]] void track(R rule, std::size_t pos, std::size_t expected_index,
                                      std::size_t unexpected_index, std::size_t attempts_before) {
        if (atomicity_ == Atomicity::Atomic) return;
        const std::size_t now = attempts_at(pos);
        if (now > attempts_before && now - attempts_before == 1) return;
        if (pos < farthest_pos_) return;
        if (pos == farthest_pos_) {
            truncate(expected_rules_, expected_index);
            truncate(unexpected_rules_, unexpected_index);
        } else {
            expected_rules_.clear();
            unexpected_rules_.clear();
            farthest_pos_ = pos;
        }
        // An rvalue: GCC inlines that overload of push_back where it leaves the other as a call.
        (lookahead_ == Lookahead::Negative ? unexpected_rules_ : expected_rules_).push_back(R{rule});
    }

    // Counts one combinator call; false once the call limit is reached.
    [[nodiscard, gnu::always_inline]] bool inc_call_check_limit() noexcept {
        if constexpr (lean) return true;
        return call_limit_tracker_.count_call();
    }

    bool reached_call_limit() const noexcept { return call_limit_tracker_.limit_reached(); }

    // Records one token attempt begun at `start` in the detailed record.
    void handle_token_parse_result(std::size_t start, ParsingToken token, bool matched) {
        const std::size_t pos = position_.pos();
        const bool negative = lookahead_ == Lookahead::Negative;
        if (matched) {
            if (negative) {
                parse_attempts_.try_add_new_token(std::move(token), start, pos, true);
            } else if (pos > parse_attempts_.max_pos) {
                parse_attempts_.nullify_expected_tokens(pos);
            }
        } else if (!negative) {
            parse_attempts_.try_add_new_token(std::move(token), start, pos, false);
        }
    }

private:
    ParserState(std::string_view input, ParseSettings settings, bool recording)
        : position_(Position::from_start(input)),
          records_attempts_(recording),
          call_limit_tracker_(settings.call_limit),
          parse_attempts_(recording && settings.error_detail) {
        queue_.reserve(std::min(input.size(), max_reserved_tokens) + 16);
        if (recording) {
            expected_rules_.reserve(16);
            unexpected_rules_.reserve(16);
        }
    }

    // The queue is reserved for one token per byte of input, which most grammars stay under, so
    // that it rarely has to grow; the reserved pages cost nothing until tokens fill them. The cap
    // keeps a huge input that makes few tokens from asking for more address space than it needs.
    static constexpr std::size_t max_reserved_tokens = std::size_t{1} << 26;

    [[gnu::always_inline]] bool makes_tokens() const noexcept {
        return lookahead_ == Lookahead::None && atomicity_ != Atomicity::Atomic;
    }

    // Puts the position back to `pos`. The input never changes during a parse, so only the
    // offset is kept across a body.
    [[gnu::always_inline]] void move_to(std::size_t pos) noexcept {
        position_.move_internal(pos);
    }

    // Drops the entries of a rule list from `length` on. Mostly none or one go, and pop_back,
    // unlike erase or resize, is inlined even into the largest rule functions.
    template <class T>
    [[gnu::always_inline]] static void truncate(std::vector<T>& items, std::size_t length) {
        while (items.size() > length) items.pop_back();
    }

    // What a rule notes of the record when it begins: the lengths of the rule lists when it
    // begins at the farthest position (else 0), and the detailed record's state.
    struct AttemptMark {
        std::size_t expected_index;
        std::size_t unexpected_index;
        std::size_t start_stacks;
        std::size_t start_max_pos;
    };

    [[gnu::always_inline]] AttemptMark mark_attempts(std::size_t start) const noexcept {
        AttemptMark mark{0, 0, 0, 0};
        if (start == farthest_pos_) {
            mark.expected_index = expected_rules_.size();
            mark.unexpected_index = unexpected_rules_.size();
        }
        if (parse_attempts_.enabled) {
            mark.start_stacks = parse_attempts_.call_stacks_number();
            mark.start_max_pos = parse_attempts_.max_pos;
        }
        return mark;
    }

    // Records the attempt of a rule once its body has run: a failure outside a negative
    // lookahead or a match inside one, and the rule exit of the detailed record.
    [[gnu::noinline]] void record_rule_attempt(R rule, std::size_t start, const AttemptMark& mark,
                                               bool matched) {
        const bool negative = lookahead_ == Lookahead::Negative;
        if (matched == negative) {
            track(rule, start, mark.expected_index, mark.unexpected_index,
                  mark.expected_index + mark.unexpected_index);
        }
        if (parse_attempts_.enabled && (matched || !negative))
            record_rule_exit(rule, mark.start_stacks, mark.start_max_pos);
    }

    // Folds the call stacks recorded inside a rule under it, once the rule is left.
    [[gnu::cold, gnu::noinline]] void record_rule_exit(R rule, std::size_t start_stacks,
                                                       std::size_t start_max_pos) {
        if (parse_attempts_.max_pos > start_max_pos) start_stacks = 0;
        if (atomicity_ != Atomicity::Atomic) parse_attempts_.try_add_new_stack_rule(rule, start_stacks);
    }

    [[gnu::cold, gnu::noinline]] bool match_string_recorded(std::string_view text) {
        const std::size_t start = position_.pos();
        const bool matched = position_.match_string(text);
        handle_token_parse_result(start, parsing_token::Literal{std::string(text)}, matched);
        return matched;
    }

    [[gnu::cold, gnu::noinline]] bool match_range_recorded(char32_t low, char32_t high) {
        const std::size_t start = position_.pos();
        const bool matched = position_.match_range(low, high);
        handle_token_parse_result(start, parsing_token::Range{low, high}, matched);
        return matched;
    }

    Position position_;
    iterators::TokenQueue<R> queue_;
    Lookahead lookahead_ = Lookahead::None;
    bool records_attempts_;
    std::vector<R> expected_rules_;
    std::vector<R> unexpected_rules_;
    std::size_t farthest_pos_ = 0;
    Atomicity atomicity_ = Atomicity::NonAtomic;
    Stack<SpanOrLiteral> stack_;
    CallLimitTracker call_limit_tracker_;
    ParseAttempts<R> parse_attempts_;
    [[no_unique_address]] Context context_;
};

// The state of a parse of which only the outcome and the tokens can be observed.
template <class R, class Context = NoContext>
using LeanParserState = ParserState<R, Bookkeeping::None, Context>;

}  // namespace torv
