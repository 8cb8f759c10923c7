//! Writes random valid grammars, each in a module of its own whose item derives its parser, and
//! for each an input written from the grammar.
//!
//! A grammar is built as a tree of expressions in which every repeated body and every
//! alternative but the last is *strong*: it can fail, and it moves forward whenever it matches,
//! so that the checks of the grammar refuse none of them. A rule refers only to the rules after
//! it, or to itself after a literal, so that none is left-recursive. The input is written by
//! walking the first rule and choosing, at each place, a text that the expression there matches
//! on its own; ordered choice and greedy repetition may still make the parser refuse it.
//!
//! The generated file holds the modules `grammar_N` and the table `GRAMMARS` of all of them.

use std::env;
use std::fmt::Write as _;
use std::fs;
use std::path::PathBuf;

/// How many grammars the crate holds.
const GRAMMARS: u64 = 300;

/// The built-in rules that match one character (or a line break), each with a text it matches.
const CHARACTER_RULES: &[(&str, &str)] = &[
    ("ANY", "z"),
    ("ASCII_DIGIT", "7"),
    ("ASCII_NONZERO_DIGIT", "3"),
    ("ASCII_BIN_DIGIT", "1"),
    ("ASCII_OCT_DIGIT", "6"),
    ("ASCII_HEX_DIGIT", "e"),
    ("ASCII_ALPHA_LOWER", "q"),
    ("ASCII_ALPHA_UPPER", "Q"),
    ("ASCII_ALPHA", "k"),
    ("ASCII_ALPHANUMERIC", "9"),
    ("ASCII", "~"),
    ("NEWLINE", "\r\n"),
    ("LETTER", "é"),
    ("UPPERCASE_LETTER", "Ж"),
    ("DECIMAL_NUMBER", "٣"),
    ("GREEK", "λ"),
    ("HAN", "字"),
    ("XID_START", "日"),
    ("EMOJI", "😀"),
];

/// The characters of literals: none is a blank or `#`, which the skipped whitespace and
/// comments begin with.
const LITERAL_CHARACTERS: &[char] = &['a', 'b', 'c', 'x', 'X', 'é', '日', '"', '\\', '\t', '\'', '😀'];

/// The ranges of characters as they are written, and the bounds of the characters that the
/// input takes from each (no blank, which the skipping could take).
const RANGES: &[(&str, char, char)] = &[
    ("'a'..'c'", 'a', 'c'),
    ("'0'..'9'", '0', '9'),
    ("'A'..'A'", 'A', 'A'),
    ("'\\u{3B1}'..'\\u{3C9}'", 'α', 'ω'),
    ("'\\x20'..'\\x7E'", '!', '~'),
];

/// Rule names that are Rust keywords, used now and then in place of `rN`.
const KEYWORD_NAMES: &[&str] = &["type", "match", "fn", "loop", "async"];

const MODIFIERS: &[&str] = &["", "_", "@", "$", "!"];

fn main() {
    println!("cargo:rerun-if-changed=build.rs");
    let mut modules = String::new();
    let mut table = String::from("/// Every generated grammar.\npub static GRAMMARS: &[Grammar] = &[\n");
    for index in 0..GRAMMARS {
        let mut random = Random(index);
        let grammar = Grammar::generate(&mut random);
        let text = grammar.text();
        let input = Sampler::new(&grammar, &mut random).sample_first_rule();
        writeln!(
            modules,
            "/// Grammar {index}.\n\
             pub mod grammar_{index} {{\n\
             \x20   #[derive(torv_derive::Parser)]\n\
             \x20   #[grammar_inline = {text:?}]\n\
             \x20   pub struct P;\n\n\
             \x20   /// The input's parse from each rule.\n\
             \x20   pub fn parse_from_every_rule() -> Vec<Result<String, String>> {{\n\
             \x20       use torv::Parser as _;\n\
             \x20       Rule::all_rules().iter().map(|&rule| crate::shown(P::parse(rule, {input:?}))).collect()\n\
             \x20   }}\n\
             }}\n"
        )
        .unwrap();
        writeln!(
            table,
            "    Grammar {{ name: \"grammar_{index}\", grammar: {text:?}, input: {input:?}, \
             parse_from_every_rule: grammar_{index}::parse_from_every_rule }},"
        )
        .unwrap();
    }
    table.push_str("];\n");
    let out = PathBuf::from(env::var_os("OUT_DIR").expect("cargo sets OUT_DIR")).join("grammars.rs");
    fs::write(out, modules + &table).expect("the build folder is writable");
}

/// SplitMix64: a small generator whose sequence depends on its seed alone.
struct Random(u64);

impl Random {
    fn next(&mut self) -> u64 {
        self.0 = self.0.wrapping_add(0x9E37_79B9_7F4A_7C15);
        let mut z = self.0;
        z = (z ^ (z >> 30)).wrapping_mul(0xBF58_476D_1CE4_E5B9);
        z = (z ^ (z >> 27)).wrapping_mul(0x94D0_49BB_1331_11EB);
        z ^ (z >> 31)
    }

    /// A number in `0..bound`.
    fn below(&mut self, bound: usize) -> usize {
        (self.next() % bound as u64) as usize
    }

    fn chance(&mut self, percent: u64) -> bool {
        self.next() % 100 < percent
    }

    fn pick<T: Copy>(&mut self, items: &[T]) -> T {
        items[self.below(items.len())]
    }
}

enum Expr {
    Literal { text: String, insensitive: bool },
    Range(usize),
    /// A built-in rule of [`CHARACTER_RULES`].
    Character(usize),
    /// `SOI` or `EOI`.
    Position(&'static str),
    Reference(usize),
    Sequence(Vec<Expr>),
    Choice(Vec<Expr>),
    Optional(Box<Expr>),
    Repeat { body: Box<Expr>, min: usize, max: Option<usize>, written: String },
    Lookahead { negative: bool, body: Box<Expr> },
    Push(Box<Expr>),
    /// `POP`, `PEEK`, `DROP`, `PEEK_ALL` or `POP_ALL`.
    Stack(&'static str),
    Slice { start: Option<i64>, end: Option<i64> },
    Tag { name: String, body: Box<Expr> },
}

struct Rule {
    name: String,
    modifier: &'static str,
    documented: bool,
    body: Expr,
}

struct Grammar {
    /// The first rule is the one the input is written for; WHITESPACE and COMMENT come last.
    rules: Vec<Rule>,
    documented: bool,
    /// Whether WHITESPACE (a blank or a line feed) and COMMENT (`#` to the end of the line)
    /// are defined.
    skips: bool,
}

/// Writes the rules of one grammar, from the last one to the first.
struct Generator<'a> {
    random: &'a mut Random,
    /// Whether each rule is strong, for the rules written so far (those after the current one).
    strong: Vec<Option<bool>>,
    current: usize,
    tags: usize,
}

impl Grammar {
    fn generate(random: &mut Random) -> Grammar {
        let count = 1 + random.below(7);
        let mut generator = Generator { random, strong: vec![None; count], current: 0, tags: 0 };
        let mut bodies = Vec::new();
        for index in (0..count).rev() {
            generator.current = index;
            let strong = generator.random.chance(60);
            let (body, strong) = generator.expression(3, strong);
            generator.strong[index] = Some(strong);
            bodies.push(body);
        }
        bodies.reverse();
        let random = generator.random;
        let mut rules: Vec<Rule> = bodies
            .into_iter()
            .enumerate()
            .map(|(index, body)| Rule {
                name: format!("r{index}"),
                modifier: random.pick(MODIFIERS),
                documented: random.chance(20),
                body,
            })
            .collect();
        if count > 1 && random.chance(30) {
            rules[1 + random.below(count - 1)].name = random.pick(KEYWORD_NAMES).to_string();
        }
        let skips = random.chance(50);
        if skips {
            let lines = Expr::Repeat {
                body: Box::new(Expr::Sequence(vec![
                    Expr::Lookahead { negative: true, body: Box::new(literal("\n")) },
                    Expr::Character(0),
                ])),
                min: 0,
                max: None,
                written: "*".to_string(),
            };
            for (name, body) in [
                ("WHITESPACE", Expr::Choice(vec![literal(" "), literal("\n")])),
                ("COMMENT", Expr::Sequence(vec![literal("#"), lines])),
            ] {
                let modifier = random.pick(&["_", "_", "", "@"]);
                rules.push(Rule { name: name.to_string(), modifier, documented: false, body });
            }
        }
        Grammar { rules, documented: random.chance(10), skips }
    }

    fn text(&self) -> String {
        let mut text = String::new();
        if self.documented {
            text.push_str("//! A generated grammar.\n");
        }
        for rule in &self.rules {
            if rule.documented {
                writeln!(text, "/// The rule {}.", rule.name).unwrap();
            }
            writeln!(text, "{} = {}{{ {} }}", rule.name, rule.modifier, self.written(&rule.body)).unwrap();
        }
        text
    }

    fn written(&self, expr: &Expr) -> String {
        match expr {
            Expr::Literal { text, insensitive } => {
                let mut out = String::from(if *insensitive { "^\"" } else { "\"" });
                for c in text.chars() {
                    match c {
                        '"' => out.push_str("\\\""),
                        '\\' => out.push_str("\\\\"),
                        '\t' => out.push_str("\\t"),
                        '\n' => out.push_str("\\n"),
                        'é' => out.push_str("\\u{E9}"),
                        c => out.push(c),
                    }
                }
                out.push('"');
                out
            }
            Expr::Range(index) => RANGES[*index].0.to_string(),
            Expr::Character(index) => CHARACTER_RULES[*index].0.to_string(),
            Expr::Position(name) | Expr::Stack(name) => name.to_string(),
            Expr::Reference(index) => self.rules[*index].name.clone(),
            Expr::Sequence(items) => items.iter().map(|item| self.item(item)).collect::<Vec<_>>().join(" ~ "),
            Expr::Choice(alternatives) => {
                alternatives.iter().map(|alternative| self.alternative(alternative)).collect::<Vec<_>>().join(" | ")
            }
            Expr::Optional(body) => format!("{}?", self.primary(body)),
            Expr::Repeat { body, written, .. } => format!("{}{written}", self.primary(body)),
            Expr::Lookahead { negative, body } => format!("{}{}", if *negative { "!" } else { "&" }, self.primary(body)),
            Expr::Push(body) => format!("PUSH({})", self.written(body)),
            Expr::Slice { start, end } => {
                let bound = |bound: &Option<i64>| bound.map_or(String::new(), |bound| bound.to_string());
                format!("PEEK[{}..{}]", bound(start), bound(end))
            }
            Expr::Tag { name, body } => format!("#{name} = {}", self.primary(body)),
        }
    }

    /// The expression as an operand of a prefix or postfix operator or of a tag.
    fn primary(&self, expr: &Expr) -> String {
        match expr {
            Expr::Literal { .. }
            | Expr::Range(_)
            | Expr::Character(_)
            | Expr::Position(_)
            | Expr::Reference(_)
            | Expr::Push(_)
            | Expr::Stack(_)
            | Expr::Slice { .. } => self.written(expr),
            _ => format!("({})", self.written(expr)),
        }
    }

    /// The expression as an item of a sequence.
    fn item(&self, expr: &Expr) -> String {
        match expr {
            Expr::Sequence(_) | Expr::Choice(_) => format!("({})", self.written(expr)),
            _ => self.written(expr),
        }
    }

    /// The expression as an alternative of a choice.
    fn alternative(&self, expr: &Expr) -> String {
        match expr {
            Expr::Choice(_) => format!("({})", self.written(expr)),
            _ => self.written(expr),
        }
    }
}

fn literal(text: &str) -> Expr {
    Expr::Literal { text: text.to_string(), insensitive: false }
}

impl Generator<'_> {
    /// An expression at most `depth` levels deep, strong when `strong` is asked for; the
    /// expression and whether it is strong.
    fn expression(&mut self, depth: usize, strong: bool) -> (Expr, bool) {
        if depth == 0 || self.random.chance(30) {
            return self.terminal(strong);
        }
        match self.random.below(if strong { 6 } else { 9 }) {
            0 | 1 => {
                let count = 2 + self.random.below(3);
                let anchor = self.random.below(count);
                let mut any_strong = false;
                let items = (0..count)
                    .map(|index| {
                        let (item, item_strong) = self.expression(depth - 1, strong && index == anchor);
                        any_strong |= item_strong;
                        item
                    })
                    .collect();
                (Expr::Sequence(items), any_strong)
            }
            2 | 3 => {
                let count = 2 + self.random.below(2);
                let mut all_strong = true;
                let alternatives = (0..count)
                    .map(|index| {
                        let (alternative, alternative_strong) =
                            self.expression(depth - 1, strong || index + 1 < count);
                        all_strong &= alternative_strong;
                        alternative
                    })
                    .collect();
                (Expr::Choice(alternatives), all_strong)
            }
            4 => {
                let (body, _) = self.expression(depth - 1, true);
                let (min, max, written) = match self.random.below(if strong { 4 } else { 6 }) {
                    0 => (1, None, "+".to_string()),
                    1 => {
                        let count = 1 + self.random.below(3);
                        (count, Some(count), format!("{{{count}}}"))
                    }
                    2 => {
                        let min = 1 + self.random.below(2);
                        (min, None, format!("{{{min},}}"))
                    }
                    3 => {
                        let min = usize::from(strong) + self.random.below(2);
                        let max = (min + self.random.below(3)).max(1);
                        (min, Some(max), format!("{{{min},{max}}}"))
                    }
                    4 => (0, None, "*".to_string()),
                    _ => {
                        let max = 1 + self.random.below(3);
                        (0, Some(max), format!("{{,{max}}}"))
                    }
                };
                (Expr::Repeat { body: Box::new(body), min, max, written }, min > 0)
            }
            5 => {
                let (body, body_strong) = self.expression(depth - 1, strong);
                if self.random.chance(50) {
                    (Expr::Push(Box::new(body)), body_strong)
                } else {
                    self.tags += 1;
                    (Expr::Tag { name: format!("t{}", self.tags), body: Box::new(body) }, body_strong)
                }
            }
            6 => (Expr::Optional(Box::new(self.expression(depth - 1, true).0)), false),
            7 => {
                let negative = self.random.chance(70);
                (Expr::Lookahead { negative, body: Box::new(self.expression(depth - 1, false).0) }, false)
            }
            _ => {
                // A skip to a literal, and the rule itself behind a literal.
                if self.random.chance(50) {
                    let until = self.literal();
                    let body = Expr::Sequence(vec![
                        Expr::Lookahead { negative: true, body: Box::new(until) },
                        Expr::Character(0),
                    ]);
                    (Expr::Repeat { body: Box::new(body), min: 0, max: None, written: "*".to_string() }, false)
                } else {
                    let nested = Expr::Sequence(vec![
                        literal("<"),
                        Expr::Optional(Box::new(Expr::Reference(self.current))),
                        literal(">"),
                    ]);
                    (Expr::Optional(Box::new(nested)), false)
                }
            }
        }
    }

    fn terminal(&mut self, strong: bool) -> (Expr, bool) {
        let later: Vec<usize> = (self.current + 1..self.strong.len())
            .filter(|&index| !strong || self.strong[index] == Some(true))
            .collect();
        let kinds = if strong { 4 } else { 7 };
        match self.random.below(kinds) {
            0 => (self.literal(), true),
            1 => (Expr::Range(self.random.below(RANGES.len())), true),
            2 => (Expr::Character(self.random.below(CHARACTER_RULES.len())), true),
            3 if !later.is_empty() => {
                let index = self.random.pick(&later);
                (Expr::Reference(index), self.strong[index] == Some(true))
            }
            3 => (self.literal(), true),
            4 => (Expr::Stack(self.random.pick(&["POP", "PEEK", "DROP", "PEEK_ALL", "POP_ALL"])), false),
            5 => {
                let bound = |random: &mut Random| random.chance(60).then(|| random.below(4) as i64 - 2);
                let start = bound(self.random);
                (Expr::Slice { start, end: bound(self.random) }, false)
            }
            _ => match self.random.below(3) {
                0 => (Expr::Position(self.random.pick(&["SOI", "EOI"])), false),
                _ => (literal(""), false),
            },
        }
    }

    /// A literal of one to three characters, now and then case-insensitive.
    fn literal(&mut self) -> Expr {
        let length = 1 + self.random.below(3);
        let text = (0..length).map(|_| self.random.pick(LITERAL_CHARACTERS)).collect();
        Expr::Literal { text, insensitive: self.random.chance(20) }
    }
}

/// Writes an input for the first rule of a grammar.
struct Sampler<'a> {
    grammar: &'a Grammar,
    random: &'a mut Random,
    out: String,
    stack: Vec<String>,
    /// How many references the walk is inside; past a few, optional parts are left out, which
    /// ends the walk of a rule that refers to itself.
    depth: usize,
}

impl<'a> Sampler<'a> {
    fn new(grammar: &'a Grammar, random: &'a mut Random) -> Sampler<'a> {
        Sampler { grammar, random, out: String::new(), stack: Vec::new(), depth: 0 }
    }

    fn sample_first_rule(mut self) -> String {
        self.rule(0, false);
        self.out
    }

    fn rule(&mut self, index: usize, atomic: bool) {
        let rule = &self.grammar.rules[index];
        let atomic = match rule.modifier {
            "@" | "$" => true,
            "!" => false,
            _ => atomic,
        };
        self.expr(&rule.body, atomic);
    }

    /// Now and then a blank, a line feed or a comment, where the parser skips them.
    fn skipped(&mut self, atomic: bool) {
        if self.grammar.skips && !atomic && self.random.chance(30) {
            self.out.push_str(self.random.pick(&[" ", "\n", "  ", "# note\n"]));
        }
    }

    fn expr(&mut self, expr: &Expr, atomic: bool) {
        match expr {
            Expr::Literal { text, insensitive } => {
                if *insensitive && self.random.chance(50) {
                    self.out.push_str(&text.to_uppercase());
                } else {
                    self.out.push_str(text);
                }
            }
            Expr::Range(index) => {
                let (_, first, last) = RANGES[*index];
                let offset = self.random.below((last as usize - first as usize) + 1);
                self.out.push(char::from_u32(first as u32 + offset as u32).unwrap_or(first));
            }
            Expr::Character(index) => self.out.push_str(CHARACTER_RULES[*index].1),
            Expr::Position(_) | Expr::Lookahead { .. } => {}
            Expr::Reference(index) => {
                self.depth += 1;
                self.rule(*index, atomic);
                self.depth -= 1;
            }
            Expr::Sequence(items) => {
                for (index, item) in items.iter().enumerate() {
                    if index > 0 {
                        self.skipped(atomic);
                    }
                    self.expr(item, atomic);
                }
            }
            Expr::Choice(alternatives) => {
                let alternative = &alternatives[self.random.below(alternatives.len())];
                self.expr(alternative, atomic);
            }
            Expr::Optional(body) => {
                if self.depth < 8 && self.random.chance(50) {
                    self.expr(body, atomic);
                }
            }
            Expr::Repeat { body, min, max, .. } => {
                let most = max.unwrap_or(min + 2).min(min + 2);
                let count = min + self.random.below(most - min + 1);
                for index in 0..count {
                    if index > 0 {
                        self.skipped(atomic);
                    }
                    self.expr(body, atomic);
                }
            }
            Expr::Push(body) => {
                let start = self.out.len();
                self.expr(body, atomic);
                self.stack.push(self.out[start..].to_string());
            }
            Expr::Stack(name) => match *name {
                "PEEK" => self.out.push_str(self.stack.last().map_or("", String::as_str)),
                "POP" => self.out.push_str(&self.stack.pop().unwrap_or_default()),
                "DROP" => {
                    self.stack.pop();
                }
                _ => {
                    for entry in self.stack.iter().rev() {
                        self.out.push_str(entry);
                    }
                    if *name == "POP_ALL" {
                        self.stack.clear();
                    }
                }
            },
            Expr::Slice { start, end } => {
                let len = self.stack.len() as i64;
                let bound = |bound: Option<i64>, default: i64| {
                    let bound = bound.unwrap_or(default);
                    if bound < 0 { bound + len } else { bound }
                };
                let (start, end) = (bound(*start, 0), bound(*end, len));
                if 0 <= start && start <= end && end <= len {
                    for entry in &self.stack[start as usize..end as usize] {
                        self.out.push_str(entry);
                    }
                }
            }
            Expr::Tag { body, .. } => self.expr(body, atomic),
        }
    }
}
