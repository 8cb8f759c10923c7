//! A place in an input text.

use std::fmt;
use std::ptr;

use crate::byte_search::find_any;
use crate::span::Span;

/// One place in an input text: a byte offset on a character boundary.
///
/// Two positions are equal when they are at the same offset of the same input (the same text
/// in memory, not merely equal contents).
#[derive(Clone, Copy)]
pub struct Position<'i> {
    input: &'i str,
    pos: usize,
}

impl<'i> Position<'i> {
    /// The position at byte offset `pos` of `input`, if `pos` is at most the input's length
    /// and on a character boundary.
    pub fn new(input: &'i str, pos: usize) -> Option<Position<'i>> {
        input.is_char_boundary(pos).then_some(Position { input, pos })
    }

    /// Trusts the caller with `pos`.
    #[inline]
    pub(crate) fn new_internal(input: &'i str, pos: usize) -> Position<'i> {
        Position { input, pos }
    }

    /// The position at the start of `input`.
    pub fn from_start(input: &'i str) -> Position<'i> {
        Position { input, pos: 0 }
    }

    /// The byte offset.
    #[inline]
    pub fn pos(&self) -> usize {
        self.pos
    }

    /// The span from this position to `other` (which is not checked to lie after it).
    ///
    /// # Panics
    ///
    /// With "span created from positions from different inputs" when the two positions are of
    /// different inputs.
    pub fn span(&self, other: &Position<'i>) -> Span<'i> {
        if !ptr::eq(self.input, other.input) {
            panic!("span created from positions from different inputs");
        }
        Span::new_internal(self.input, self.pos, other.pos)
    }

    /// The 1-based line and column; columns count characters, and "\r\n" is one line break.
    ///
    /// # Panics
    ///
    /// With "position out of bounds" when the offset lies past the input.
    pub fn line_col(&self) -> (usize, usize) {
        self.check_in_bounds();
        let before = &self.input.as_bytes()[..self.pos];
        let line_start = before.iter().rposition(|&b| b == b'\n').map_or(0, |at| at + 1);
        let line = 1 + before.iter().filter(|&&b| b == b'\n').count();
        let column = 1 + before[line_start..].iter().filter(|&&b| !is_continuation(b)).count();
        (line, column)
    }

    /// The whole line that holds the position, its line feed included.
    ///
    /// # Panics
    ///
    /// With "position out of bounds" when the offset lies past the input.
    pub fn line_of(&self) -> &'i str {
        self.check_in_bounds();
        &self.input[self.find_line_start()..self.find_line_end()]
    }

    /// The offset at which the line that holds the position starts.
    pub fn find_line_start(&self) -> usize {
        let before = &self.input.as_bytes()[..self.pos.min(self.input.len())];
        before.iter().rposition(|&b| b == b'\n').map_or(0, |at| at + 1)
    }

    /// The offset just past the line feed that ends the line holding the position, or the
    /// input's length on the last line.
    pub fn find_line_end(&self) -> usize {
        let from = self.pos.min(self.input.len());
        find_any(&self.input.as_bytes()[from..], [b'\n']).map_or(self.input.len(), |at| from + at + 1)
    }

    /// Whether the position is at the start of the input.
    #[inline]
    pub fn at_start(&self) -> bool {
        self.pos == 0
    }

    /// Whether the position is at the end of the input.
    #[inline]
    pub fn at_end(&self) -> bool {
        self.pos == self.input.len()
    }

    /// Whether the character at the position is `c`; never moves.
    pub fn match_char(&self, c: char) -> bool {
        self.rest().starts_with(c)
    }

    /// Moves past `text` when the input continues with exactly its bytes.
    #[inline]
    pub fn match_string(&mut self, text: &str) -> bool {
        self.match_string_in(self.input.as_bytes(), text).unwrap_or(false)
    }

    /// `match_string` decided by `bytes`, the input or a prefix of it: none where they end
    /// before the text would.
    #[inline]
    pub(crate) fn match_string_in(&mut self, bytes: &[u8], text: &str) -> Option<bool> {
        // No overflow: both lie within memory.
        let end = self.pos + text.len();
        let matched = bytes.get(self.pos..end)? == text.as_bytes();
        if matched {
            self.pos = end;
        }
        Some(matched)
    }

    /// Moves past the characters that match those of `text` one by one with the same simple
    /// case folding, when the input continues with as many characters as `text` has.
    pub fn match_insensitive(&mut self, text: &str) -> bool {
        let mut input = self.rest().chars();
        for expected in text.chars() {
            match input.next() {
                Some(c) if c == expected || crate::unicode::simple_fold(c) == crate::unicode::simple_fold(expected) => {}
                _ => return false,
            }
        }
        self.pos = self.input.len() - input.as_str().len();
        true
    }

    /// Moves past one character in `low..=high`.
    #[inline]
    pub fn match_range(&mut self, low: char, high: char) -> bool {
        self.match_range_in(self.input.as_bytes(), low, high).unwrap_or(false)
    }

    /// `match_range` decided by `bytes`, the input or a prefix of it: none where they end at
    /// the position.
    #[inline]
    pub(crate) fn match_range_in(&mut self, bytes: &[u8], low: char, high: char) -> Option<bool> {
        let &lead = bytes.get(self.pos)?;
        Some(self.match_range_from(lead, low, high))
    }

    /// `match_range` of the character that begins with `lead`, the byte at the position.
    #[inline]
    fn match_range_from(&mut self, lead: u8, low: char, high: char) -> bool {
        if lead < 0x80 {
            // Moves only on a match, so that the alternatives tried after a failure read the
            // byte they share without loading it again.
            if (low as u32..=high as u32).contains(&u32::from(lead)) {
                self.pos += 1;
                return true;
            }
            return false;
        }
        // Past ASCII every byte of the input begins a character of U+0080 or above.
        if (high as u32) < 0x80 {
            return false;
        }
        self.match_char_by(|c| (low..=high).contains(&c))
    }

    /// Moves past the next character when `predicate` holds for it.
    #[inline]
    pub fn match_char_by<F: FnOnce(char) -> bool>(&mut self, predicate: F) -> bool {
        match self.rest().chars().next() {
            Some(c) if predicate(c) => {
                self.pos += c.len_utf8();
                true
            }
            _ => false,
        }
    }

    /// Moves forward by `count` characters, or not at all when fewer follow.
    #[inline]
    pub fn skip(&mut self, count: usize) -> bool {
        let bytes = self.input.as_bytes();
        // One ASCII character, as ANY mostly meets, is one byte.
        if count == 1 && bytes.get(self.pos).is_some_and(u8::is_ascii) {
            self.pos += 1;
            return true;
        }
        match self.rest().char_indices().nth(count) {
            Some((at, _)) => self.pos += at,
            None if self.rest().chars().count() == count => self.pos = self.input.len(),
            None => return false,
        }
        true
    }

    /// Moves backward by `count` characters, or not at all when fewer precede.
    pub fn skip_back(&mut self, count: usize) -> bool {
        let mut before = self.input[..self.pos].char_indices().rev();
        let mut at = self.pos;
        for _ in 0..count {
            match before.next() {
                Some((start, _)) => at = start,
                None => return false,
            }
        }
        self.pos = at;
        true
    }

    /// Moves to the nearest offset at or after the position where one of `texts` begins and
    /// returns true; without one, moves to the end of the input and returns false.
    pub fn skip_until(&mut self, texts: &[&str]) -> bool {
        let found = match texts {
            [] => None,
            [""] => return true,
            [text] => find_text(self.rest(), text),
            [a, b] if !a.is_empty() && !b.is_empty() => find_any_text(self.rest(), [a.as_bytes()[0], b.as_bytes()[0]], texts),
            [a, b, c] if !a.is_empty() && !b.is_empty() && !c.is_empty() => {
                find_any_text(self.rest(), [a.as_bytes()[0], b.as_bytes()[0], c.as_bytes()[0]], texts)
            }
            _ => return self.skip_until_basic(texts),
        };
        match found {
            Some(at) => {
                self.pos += at;
                true
            }
            None => {
                self.pos = self.input.len();
                false
            }
        }
    }

    /// The plain search of `skip_until`: every character boundary before the end in turn, the
    /// texts in list order.
    pub(crate) fn skip_until_basic(&mut self, texts: &[&str]) -> bool {
        for (at, _) in self.rest().char_indices() {
            let rest = &self.input.as_bytes()[self.pos + at..];
            if texts.iter().any(|text| rest.starts_with(text.as_bytes())) {
                self.pos += at;
                return true;
            }
        }
        self.pos = self.input.len();
        false
    }

    /// Moves to offset `pos` of the same input, trusting the caller with it.
    #[inline]
    pub(crate) fn move_internal(&mut self, pos: usize) {
        self.pos = pos;
    }

    #[inline]
    fn rest(&self) -> &'i str {
        self.input.get(self.pos..).unwrap_or_default()
    }

    fn check_in_bounds(&self) {
        if self.pos > self.input.len() {
            panic!("position out of bounds");
        }
    }
}

fn is_continuation(byte: u8) -> bool {
    byte & 0xC0 == 0x80
}

/// The offset of the first occurrence of a non-empty `needle`: candidates found by its first
/// byte, until they turn out dense, where the linear substring search takes over.
fn find_text(haystack: &str, needle: &str) -> Option<usize> {
    let bytes = haystack.as_bytes();
    let first = needle.as_bytes()[0];
    let mut from = 0;
    let mut false_candidates = 0usize;
    while let Some(at) = find_any(&bytes[from..], [first]) {
        let candidate = from + at;
        if bytes[candidate..].starts_with(needle.as_bytes()) {
            return Some(candidate);
        }
        false_candidates += 1;
        if false_candidates >= 16 && false_candidates * 64 > candidate {
            return haystack[candidate..].find(needle).map(|at| candidate + at);
        }
        from = candidate + 1;
    }
    None
}

/// The first offset where one of `texts` (two or three, none empty, with the first bytes
/// `firsts`) begins.
fn find_any_text<const N: usize>(haystack: &str, firsts: [u8; N], texts: &[&str]) -> Option<usize> {
    let bytes = haystack.as_bytes();
    let mut from = 0;
    while let Some(at) = find_any(&bytes[from..], firsts) {
        let candidate = from + at;
        if texts.iter().any(|text| bytes[candidate..].starts_with(text.as_bytes())) {
            return Some(candidate);
        }
        from = candidate + 1;
    }
    None
}

impl PartialEq for Position<'_> {
    fn eq(&self, other: &Self) -> bool {
        ptr::eq(self.input, other.input) && self.pos == other.pos
    }
}

impl Eq for Position<'_> {}

impl fmt::Debug for Position<'_> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.debug_struct("Position").field("pos", &self.pos).finish()
    }
}

#[cfg(test)]
mod tests {
    use super::Position;
    use crate::span::Span;

    #[test]
    fn lines_and_columns_count_characters_and_line_breaks() {
        let cases = [
            ("", 0, (1, 1), ""),
            ("ab\ncd", 3, (2, 1), "cd"),
            ("ab\ncd", 2, (1, 3), "ab\n"),
            ("ab\ncd", 5, (2, 3), "cd"),
            ("a\r\nb", 3, (2, 1), "b"),
            ("a\r\nb", 2, (1, 3), "a\r\n"),
            ("a\rb", 3, (1, 4), "a\rb"),
            ("é\tx", 3, (1, 3), "é\tx"),
            ("ab\n", 3, (2, 1), ""),
        ];
        for (input, pos, line_col, line) in cases {
            let position = Position::new(input, pos).unwrap();
            assert_eq!((position.line_col(), position.line_of()), (line_col, line), "{input:?} at {pos}");
        }
    }

    #[test]
    #[should_panic(expected = "position out of bounds")]
    fn a_position_past_the_input_has_no_line() {
        Position::new_internal("ab", 3).line_col();
    }

    #[test]
    fn positions_exist_only_on_character_boundaries() {
        assert!(Position::new("é", 1).is_none());
        assert!(Position::new("é", 3).is_none());
        assert_eq!(Position::new("é", 2).map(|p| p.pos()), Some(2));
    }

    #[test]
    fn skipping_moves_by_characters_or_not_at_all() {
        let mut position = Position::from_start("aé");
        assert!(!position.skip(3));
        assert_eq!(position.pos(), 0);
        assert!(position.skip(2));
        assert_eq!(position.pos(), 3);
        assert!(position.skip(0));
        assert!(!position.skip_back(3));
        assert!(position.skip_back(1));
        assert_eq!(position.pos(), 1);
    }

    #[test]
    fn skip_until_finds_the_nearest_text_or_goes_to_the_end() {
        let cases: [(&str, usize, &[&str], bool, usize); 14] = [
            ("xx-yy", 0, &["-", "+"], true, 2),
            ("xx-yy", 0, &["q", "r"], false, 5),
            ("xx-yy", 0, &[], false, 5),
            ("xx", 0, &[""], true, 0),
            ("xx", 2, &[""], true, 2),
            ("xx", 2, &["", "x"], false, 2),
            ("xx", 0, &["", "q"], true, 0),
            ("a-b+c*d", 0, &["*", "?", "!"], true, 5),
            ("a-b+c*d", 0, &["*", "+", "-"], true, 1),
            ("ab", 0, &["a", "b", "c", "d"], true, 0),
            ("éa", 0, &["a", "q", "r", "s"], true, 2),
            ("x*/", 0, &["*/"], true, 1),
            ("a--b--c->", 2, &["->"], true, 7),
            ("日本語", 0, &["語"], true, 6),
        ];
        for (input, from, texts, found, pos) in cases {
            let mut position = Position::new(input, from).unwrap();
            assert_eq!((position.skip_until(texts), position.pos()), (found, pos), "{input:?} {texts:?}");
        }
        // Dense false candidates hand over to the substring search.
        let input = format!("{}ab", "a".repeat(100));
        let mut position = Position::from_start(&input);
        assert!(position.skip_until(&["ab"]));
        assert_eq!(position.pos(), 100);
        let input = format!("{}éé", "éx".repeat(50));
        let mut position = Position::from_start(&input);
        assert!(position.skip_until(&["éé"]));
        assert_eq!(position.pos(), 150);
    }

    #[test]
    fn spans_of_two_positions_need_one_input() {
        let input = "abc";
        let (start, end) = (Position::new(input, 1).unwrap(), Position::new(input, 3).unwrap());
        assert_eq!(start.span(&end).as_str(), "bc");
        let copy = String::from(input);
        let other = Position::new(&copy, 3).unwrap();
        let different = std::panic::catch_unwind(|| start.span(&other));
        assert_eq!(
            *different.unwrap_err().downcast::<&str>().unwrap(),
            "span created from positions from different inputs"
        );
    }

    #[test]
    fn the_lines_of_a_span_start_at_its_first_line() {
        let lines = |input: &'static str, start, end| Span::new(input, start, end).unwrap().lines().collect::<Vec<_>>();
        assert_eq!(lines("ab\ncd", 0, 3), ["ab\n", "cd"]);
        assert_eq!(lines("ab\ncd", 0, 2), ["ab\n"]);
        assert_eq!(lines("ab\ncd", 4, 5), ["cd"]);
        assert!(lines("ab\ncd", 5, 5).is_empty());
        assert!(lines("", 0, 0).is_empty());
        assert!(Span::new("é", 0, 1).is_none());
        assert!(Span::new("ab", 2, 1).is_none());
    }
}
