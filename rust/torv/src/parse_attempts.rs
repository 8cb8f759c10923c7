//! The detailed record of a parse's token attempts, made when error detail is switched on.

use crate::RuleType;

/// One token attempt.
#[derive(Clone, Debug, PartialEq, Eq)]
pub enum ParsingToken {
    /// An exact string.
    Literal(String),
    /// A string compared without regard to letter case.
    InsensitiveLiteral(String),
    /// A character in `start..=end`.
    Range {
        /// The lowest character of the range.
        start: char,
        /// The highest character of the range.
        end: char,
    },
    /// A built-in rule without a text of its own, such as a Unicode property.
    BuiltinRule,
}

/// What a call stack ends in: a rule, or some token attempt.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub enum ParseAttempt<R> {
    /// An attempt of this rule.
    Rule(R),
    /// An attempt of a token.
    Token,
}

/// A short chain of the rules in which an attempt was made.
#[derive(Clone, Debug, PartialEq, Eq)]
pub struct RulesCallStack<R> {
    /// The token or rule at the bottom of the chain.
    pub innermost_attempt: ParseAttempt<R>,
    /// A rule in which that attempt was made.
    pub parent_rule: Option<R>,
}

impl<R> RulesCallStack<R> {
    fn new(attempt: ParseAttempt<R>) -> RulesCallStack<R> {
        RulesCallStack { innermost_attempt: attempt, parent_rule: None }
    }
}

/// The detailed record of one parse: the tokens tried at the farthest offset that token
/// attempts reached, the tokens matched there inside a negative lookahead, and for each attempt
/// a short chain of the rules in which it was made.
#[derive(Clone, Debug)]
pub struct ParseAttempts<R> {
    enabled: bool,
    call_stacks: Vec<RulesCallStack<R>>,
    expected_tokens: Vec<ParsingToken>,
    unexpected_tokens: Vec<ParsingToken>,
    max_pos: usize,
}

impl<R: RuleType> ParseAttempts<R> {
    pub(crate) fn new(enabled: bool) -> ParseAttempts<R> {
        let room = |count| if enabled { count } else { 0 };
        ParseAttempts {
            enabled,
            call_stacks: Vec::with_capacity(room(20)),
            expected_tokens: Vec::with_capacity(room(30)),
            unexpected_tokens: Vec::with_capacity(room(30)),
            max_pos: 0,
        }
    }

    /// Whether the parse recorded its token attempts.
    #[inline]
    pub fn enabled(&self) -> bool {
        self.enabled
    }

    /// The chains of rules of the attempts at the farthest offset.
    pub fn call_stacks(&self) -> &[RulesCallStack<R>] {
        &self.call_stacks
    }

    /// The tokens that failed at the farthest offset outside a negative lookahead.
    pub fn expected_tokens(&self) -> &[ParsingToken] {
        &self.expected_tokens
    }

    /// The tokens that matched there inside a negative lookahead.
    pub fn unexpected_tokens(&self) -> &[ParsingToken] {
        &self.unexpected_tokens
    }

    /// The farthest byte offset that token attempts reached.
    pub fn max_pos(&self) -> usize {
        self.max_pos
    }

    pub(crate) fn call_stacks_number(&self) -> usize {
        self.call_stacks.len()
    }

    /// Records one token attempt from `start` to `pos`, made inside a negative lookahead or not.
    pub(crate) fn try_add_new_token(&mut self, token: ParsingToken, start: usize, pos: usize, negative: bool) {
        if pos > self.max_pos {
            if negative {
                if start <= self.max_pos {
                    self.unexpected_tokens.push(token);
                }
                return;
            }
            self.nullify_expected_tokens(pos);
            self.expected_tokens.push(token);
            self.call_stacks.push(RulesCallStack::new(ParseAttempt::Token));
        } else if pos == self.max_pos {
            if negative {
                self.unexpected_tokens.push(token);
            } else {
                self.expected_tokens.push(token);
            }
            self.call_stacks.push(RulesCallStack::new(ParseAttempt::Token));
        }
    }

    /// Folds the call stacks from index `start` on under `rule`: four or more are summed up by
    /// the rule alone.
    pub(crate) fn try_add_new_stack_rule(&mut self, rule: R, start: usize) {
        let saw_token = self.call_stacks[start..]
            .iter()
            .any(|stack| stack.innermost_attempt == ParseAttempt::Token);
        let mut rule_stacks: Vec<RulesCallStack<R>> = self
            .call_stacks
            .drain(start..)
            .filter(|stack| stack.innermost_attempt != ParseAttempt::Token)
            .collect();
        if saw_token && rule_stacks.is_empty() {
            rule_stacks.push(RulesCallStack::new(ParseAttempt::Token));
        }
        if rule_stacks.len() >= 4 {
            self.call_stacks.push(RulesCallStack::new(ParseAttempt::Rule(rule)));
            return;
        }
        for mut stack in rule_stacks {
            if stack.innermost_attempt == ParseAttempt::Token {
                stack.innermost_attempt = ParseAttempt::Rule(rule);
            } else {
                stack.parent_rule = Some(rule);
            }
            self.call_stacks.push(stack);
        }
    }

    /// Empties the record and moves the farthest offset to `max_pos`.
    pub(crate) fn nullify_expected_tokens(&mut self, max_pos: usize) {
        self.call_stacks.clear();
        self.expected_tokens.clear();
        self.unexpected_tokens.clear();
        self.max_pos = max_pos;
    }
}
