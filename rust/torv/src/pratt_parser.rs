//! Precedence climbing over a flat sequence of operand and operator pairs.
//!
//! ```
//! use torv::pratt_parser::{Associativity, Op, PrattParser};
//! # use torv::{ParseResult, ParserState};
//! # #[derive(Clone, Copy, Debug, Eq, Hash, Ord, PartialEq, PartialOrd)]
//! # enum Rule { number, plus, times }
//! # fn items(state: Box<ParserState<'_, Rule>>) -> ParseResult<Box<ParserState<'_, Rule>>> {
//! #     state.repeat(|state| {
//! #         state.rule(Rule::number, |state| state.match_range('0'..'9'))
//! #             .or_else(|state| state.rule(Rule::plus, |state| state.match_string("+")))
//! #             .or_else(|state| state.rule(Rule::times, |state| state.match_string("*")))
//! #     })
//! # }
//! let pratt = PrattParser::new()
//!     .op(Op::infix(Rule::plus, Associativity::Left))
//!     .op(Op::infix(Rule::times, Associativity::Left));
//! let pairs = torv::state("1+2*3", items).unwrap();
//! let value = pratt
//!     .map_primary(|pair| pair.as_str().parse::<i64>().unwrap())
//!     .map_infix(|lhs, op, rhs| if op.as_rule() == Rule::plus { lhs + rhs } else { lhs * rhs })
//!     .parse(pairs);
//! assert_eq!(value, 7);
//! ```

use std::collections::BTreeMap;
use std::iter::Peekable;
use std::ops::BitOr;

use crate::iterators::{Pair, Pairs};
use crate::RuleType;

/// How operators of one precedence group.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub enum Associativity {
    /// `a - b - c` is `(a - b) - c`.
    Left,
    /// `a ^ b ^ c` is `a ^ (b ^ c)`.
    Right,
}

/// Where an operator stands.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub enum Affix {
    /// Before its operand.
    Prefix,
    /// After its operand.
    Postfix,
    /// Between two operands.
    Infix(Associativity),
}

/// One operator, with any further operators of the same precedence chained behind it by `|`.
#[derive(Debug)]
pub struct Op<R> {
    rule: R,
    affix: Affix,
    next: Option<Box<Op<R>>>,
}

impl<R> Op<R> {
    /// An infix operator of the pairs of `rule`.
    pub fn infix(rule: R, associativity: Associativity) -> Op<R> {
        Op { rule, affix: Affix::Infix(associativity), next: None }
    }

    /// A prefix operator of the pairs of `rule`.
    pub fn prefix(rule: R) -> Op<R> {
        Op { rule, affix: Affix::Prefix, next: None }
    }

    /// A postfix operator of the pairs of `rule`.
    pub fn postfix(rule: R) -> Op<R> {
        Op { rule, affix: Affix::Postfix, next: None }
    }
}

impl<R> BitOr for Op<R> {
    type Output = Op<R>;

    /// One precedence level holding both operators.
    fn bitor(mut self, rhs: Op<R>) -> Op<R> {
        let mut last = &mut self;
        while let Some(ref mut next) = last.next {
            last = next;
        }
        last.next = Some(Box::new(rhs));
        self
    }
}

/// The operator table: each [`op`](PrattParser::op) adds a level that binds more strongly than
/// the levels before it.
#[derive(Debug)]
pub struct PrattParser<R> {
    precedence: u32,
    operators: BTreeMap<R, (Affix, u32)>,
}

impl<R: RuleType> PrattParser<R> {
    /// An empty table.
    pub fn new() -> PrattParser<R> {
        PrattParser { precedence: 10, operators: BTreeMap::new() }
    }

    /// Adds a level with the operators of `op`; a rule entered before takes this level's
    /// precedence.
    pub fn op(mut self, op: Op<R>) -> PrattParser<R> {
        self.precedence += 10;
        let mut next = Some(op);
        while let Some(op) = next {
            self.operators.insert(op.rule, (op.affix, self.precedence));
            next = op.next.map(|next| *next);
        }
        self
    }

    /// A map over this table that maps operands with `primary`.
    pub fn map_primary<'pratt, 'i, X, T>(&'pratt self, primary: X) -> PrattParserMap<'pratt, 'i, R, X, T>
    where
        X: FnMut(Pair<'i, R>) -> T,
    {
        PrattParserMap { pratt: self, primary, prefix: None, postfix: None, infix: None }
    }
}

impl<R: RuleType> Default for PrattParser<R> {
    fn default() -> Self {
        PrattParser::new()
    }
}

type PrefixFn<'pratt, 'i, R, T> = Box<dyn FnMut(Pair<'i, R>, T) -> T + 'pratt>;
type PostfixFn<'pratt, 'i, R, T> = Box<dyn FnMut(T, Pair<'i, R>) -> T + 'pratt>;
type InfixFn<'pratt, 'i, R, T> = Box<dyn FnMut(T, Pair<'i, R>, T) -> T + 'pratt>;

/// An operator table with the mappings of operands and operators: [`parse`](Self::parse) folds
/// a sequence of pairs into one result.
pub struct PrattParserMap<'pratt, 'i, R: RuleType, X, T> {
    pratt: &'pratt PrattParser<R>,
    primary: X,
    prefix: Option<PrefixFn<'pratt, 'i, R, T>>,
    postfix: Option<PostfixFn<'pratt, 'i, R, T>>,
    infix: Option<InfixFn<'pratt, 'i, R, T>>,
}

/// An operator waiting for the operand on its right: a prefix operator, or an infix operator
/// with its left operand. `limit` is the binding limit of the expression it stands in.
struct Pending<'i, R: RuleType, T> {
    op: Pair<'i, R>,
    left: Option<T>,
    limit: u32,
}

impl<'pratt, 'i, R: RuleType, X, T> PrattParserMap<'pratt, 'i, R, X, T>
where
    X: FnMut(Pair<'i, R>) -> T,
{
    /// Maps a prefix operator and its operand.
    pub fn map_prefix<F: FnMut(Pair<'i, R>, T) -> T + 'pratt>(mut self, prefix: F) -> Self {
        self.prefix = Some(Box::new(prefix));
        self
    }

    /// Maps an operand and its postfix operator.
    pub fn map_postfix<F: FnMut(T, Pair<'i, R>) -> T + 'pratt>(mut self, postfix: F) -> Self {
        self.postfix = Some(Box::new(postfix));
        self
    }

    /// Maps an infix operator and its two operands.
    pub fn map_infix<F: FnMut(T, Pair<'i, R>, T) -> T + 'pratt>(mut self, infix: F) -> Self {
        self.infix = Some(Box::new(infix));
        self
    }

    /// Folds `pairs`, operands and operators, into one result.
    ///
    /// # Panics
    ///
    /// With "Pratt parsing expects non-empty Pairs" on no pairs, "Expected prefix or primary
    /// expression, found {pair}", "Expected postfix or infix expression, found {pair}" or
    /// "Expected operator, found {pair}" where a pair stands that the table does not allow
    /// there, and "Could not map {pair}, no `.map_infix(...)` specified" (or `map_prefix`,
    /// `map_postfix`) for an operator without a mapping.
    ///
    /// Precedence climbing with the pending operators on a stack of their own, so that long
    /// right-associative or prefix chains do not deepen the call stack.
    pub fn parse(&mut self, pairs: Pairs<'i, R>) -> T {
        let mut pairs = pairs.peekable();
        let mut pending: Vec<Pending<'i, R, T>> = Vec::new();
        let mut limit = 0;
        // Whenever `left` is empty an operand is due.
        let mut left: Option<T> = None;
        loop {
            left = match left {
                None => self.nud(&mut pairs, &mut pending, &mut limit),
                Some(value) if limit < self.lbp(&mut pairs) => self.led(&mut pairs, &mut pending, &mut limit, value),
                Some(value) => match pending.pop() {
                    None => return value,
                    Some(waiting) => {
                        limit = waiting.limit;
                        Some(self.apply(waiting, value))
                    }
                },
            };
        }
    }

    /// Maps an operand, or sets a prefix operator aside until its operand is parsed.
    fn nud(&mut self, pairs: &mut Peekable<Pairs<'i, R>>, pending: &mut Vec<Pending<'i, R, T>>, limit: &mut u32) -> Option<T> {
        let pair = pairs.next().unwrap_or_else(|| panic!("Pratt parsing expects non-empty Pairs"));
        match self.pratt.operators.get(&pair.as_rule()) {
            None => Some((self.primary)(pair)),
            Some(&(Affix::Prefix, precedence)) => {
                pending.push(Pending { op: pair, left: None, limit: *limit });
                *limit = precedence - 1;
                None
            }
            Some(_) => panic!("Expected prefix or primary expression, found {pair}"),
        }
    }

    /// Maps a postfix operator, or sets an infix operator aside until its right operand is
    /// parsed.
    fn led(
        &mut self,
        pairs: &mut Peekable<Pairs<'i, R>>,
        pending: &mut Vec<Pending<'i, R, T>>,
        limit: &mut u32,
        left: T,
    ) -> Option<T> {
        let pair = pairs.next().expect("led follows an operator that lbp found");
        match self.pratt.operators.get(&pair.as_rule()) {
            Some(&(Affix::Postfix, _)) => match self.postfix.as_mut() {
                Some(postfix) => Some(postfix(left, pair)),
                None => panic!("Could not map {pair}, no `.map_postfix(...)` specified"),
            },
            Some(&(Affix::Infix(associativity), precedence)) => {
                pending.push(Pending { op: pair, left: Some(left), limit: *limit });
                *limit = match associativity {
                    Associativity::Left => precedence,
                    Associativity::Right => precedence - 1,
                };
                None
            }
            _ => panic!("Expected postfix or infix expression, found {pair}"),
        }
    }

    /// The binding power of the next pair: 0 at the end.
    fn lbp(&self, pairs: &mut Peekable<Pairs<'i, R>>) -> u32 {
        match pairs.peek() {
            None => 0,
            Some(pair) => match self.pratt.operators.get(&pair.as_rule()) {
                Some(&(_, precedence)) => precedence,
                None => panic!("Expected operator, found {pair}"),
            },
        }
    }

    /// Maps a pending operator over its finished right operand.
    fn apply(&mut self, waiting: Pending<'i, R, T>, operand: T) -> T {
        let Pending { op, left, .. } = waiting;
        match left {
            None => match self.prefix.as_mut() {
                Some(prefix) => prefix(op, operand),
                None => panic!("Could not map {op}, no `.map_prefix(...)` specified"),
            },
            Some(left) => match self.infix.as_mut() {
                Some(infix) => infix(left, op, operand),
                None => panic!("Could not map {op}, no `.map_infix(...)` specified"),
            },
        }
    }
}

#[cfg(test)]
// Ranges are written as generated code writes them: both ends are included.
#[allow(clippy::almost_complete_range)]
mod tests {
    use super::*;
    use crate::{ParseResult, ParserState};

    #[allow(non_camel_case_types)]
    #[derive(Clone, Copy, Debug, Eq, Hash, Ord, PartialEq, PartialOrd)]
    enum Rule {
        operand,
        plus,
        times,
        minus,
        bang,
    }

    /// One pair per character: letters are operands, `+ * - !` operators.
    fn flat(state: Box<ParserState<'_, Rule>>) -> ParseResult<Box<ParserState<'_, Rule>>> {
        state.repeat(|state| {
            state
                .rule(Rule::operand, |state| state.match_range('a'..'z'))
                .or_else(|state| state.rule(Rule::plus, |state| state.match_string("+")))
                .or_else(|state| state.rule(Rule::times, |state| state.match_string("*")))
                .or_else(|state| state.rule(Rule::minus, |state| state.match_string("-")))
                .or_else(|state| state.rule(Rule::bang, |state| state.match_string("!")))
        })
    }

    fn table(plus: Associativity) -> PrattParser<Rule> {
        PrattParser::new()
            .op(Op::infix(Rule::plus, plus))
            .op(Op::infix(Rule::times, Associativity::Left))
            .op(Op::prefix(Rule::minus))
            .op(Op::postfix(Rule::bang))
    }

    fn fold(pratt: &PrattParser<Rule>, input: &str) -> String {
        pratt
            .map_primary(|pair| pair.as_str().to_owned())
            .map_infix(|lhs, op, rhs| format!("({lhs}{}{rhs})", op.as_str()))
            .map_prefix(|op, operand| format!("({}{operand})", op.as_str()))
            .map_postfix(|operand, op| format!("({operand}{})", op.as_str()))
            .parse(crate::state(input, flat).unwrap())
    }

    #[test]
    fn operators_group_by_precedence_and_associativity() {
        let left = table(Associativity::Left);
        let cases = [
            ("x+y*z", "(x+(y*z))"),
            ("x*y+z", "((x*y)+z)"),
            ("x+y+z", "((x+y)+z)"),
            ("x", "x"),
            ("-x*y", "((-x)*y)"),
            ("--x!", "(-(-(x!)))"),
            ("x!*y!", "((x!)*(y!))"),
        ];
        for (input, expected) in cases {
            assert_eq!(fold(&left, input), expected, "{input}");
        }
        assert_eq!(fold(&table(Associativity::Right), "x+y+z"), "(x+(y+z))");
        assert_eq!(left.operators[&Rule::plus].1, 20);
        assert_eq!(left.operators[&Rule::times].1, 30);
        // A rule entered again takes the later level; one level may hold several operators.
        let twice = PrattParser::new().op(Op::infix(Rule::plus, Associativity::Left)).op(Op::infix(Rule::plus, Associativity::Left));
        assert_eq!(twice.operators[&Rule::plus].1, 30);
        let level = PrattParser::new().op(Op::infix(Rule::plus, Associativity::Left) | Op::infix(Rule::times, Associativity::Left));
        assert_eq!(fold(&level, "x*y+z*w"), "(((x*y)+z)*w)");
    }

    #[test]
    fn long_chains_need_no_deep_recursion() {
        let input = format!("{}x", "-".repeat(200_000));
        let depth = table(Associativity::Left).map_primary(|_| 0usize).map_prefix(|_, depth| depth + 1).parse(crate::state(&input, flat).unwrap());
        assert_eq!(depth, 200_000);
    }

    #[test]
    fn misplaced_pairs_and_missing_mappings_panic_with_the_pair() {
        let pratt = table(Associativity::Left);
        let panic_of = |input: &'static str, with_infix: bool| {
            let message = std::panic::catch_unwind(|| {
                let pairs = crate::state(input, flat).unwrap();
                let mut map = pratt.map_primary(|pair| pair.as_str().to_owned());
                if with_infix {
                    map.map_infix(|lhs, _, rhs| lhs + &rhs).parse(pairs)
                } else {
                    map.parse(pairs)
                }
            });
            let payload = message.unwrap_err();
            match payload.downcast::<String>() {
                Ok(text) => *text,
                Err(payload) => payload.downcast::<&str>().unwrap().to_string(),
            }
        };
        assert_eq!(panic_of("", true), "Pratt parsing expects non-empty Pairs");
        assert_eq!(panic_of("+x", true), "Expected prefix or primary expression, found plus(0, 1)");
        assert_eq!(panic_of("xy", true), "Expected operator, found operand(1, 2)");
        assert_eq!(panic_of("x+y", false), "Could not map plus(1, 2), no `.map_infix(...)` specified");
        assert_eq!(panic_of("-x", true), "Could not map minus(0, 1), no `.map_prefix(...)` specified");
        assert_eq!(panic_of("x!", true), "Could not map bang(1, 2), no `.map_postfix(...)` specified");
        assert_eq!(panic_of("x-y", true), "Expected postfix or infix expression, found minus(1, 2)");
    }
}
