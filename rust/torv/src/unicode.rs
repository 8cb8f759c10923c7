//! The character predicates behind the Unicode built-in rules of a grammar: one function per
//! property name, named as the grammar names it (`ALPHABETIC`, `LETTER`, `GREEK`, ...), which
//! generated parsers hand to [`ParserState::match_char_by`](crate::ParserState::match_char_by).
//!
//! The tables are built from the Unicode 15 character data when the crate is built: binary
//! properties from `PropList.txt`, `DerivedCoreProperties.txt` and `emoji-data.txt`, general
//! categories (single ones and groups such as `LETTER`) from `DerivedGeneralCategory.txt`, and
//! scripts from `Scripts.txt`.

#![allow(non_snake_case)]

/// Whether `c` lies in one of `ranges` (sorted, disjoint, both ends included); the ASCII
/// characters are answered by the bit mask `ascii`.
#[inline]
fn has_property(c: char, ascii: u128, ranges: &[(u32, u32)]) -> bool {
    let code = c as u32;
    if code < 128 {
        return ascii >> code & 1 != 0;
    }
    let after = ranges.partition_point(|&(first, _)| first <= code);
    after > 0 && code <= ranges[after - 1].1
}

/// The simple case folding of `c`: the one character that Unicode's caseless matching
/// compares in its place (`'A'` and `'a'` fold to `'a'`, `'Σ'` and `'ς'` to `'σ'`, `'ẞ'` to
/// `'ß'`); a character without a folding folds to itself.
pub(crate) fn simple_fold(c: char) -> char {
    if c.is_ascii() {
        return c.to_ascii_lowercase();
    }
    let code = c as u32;
    match CASE_FOLDING.binary_search_by_key(&code, |&(from, _)| from) {
        Ok(index) => char::from_u32(CASE_FOLDING[index].1).unwrap_or(c),
        Err(_) => c,
    }
}

include!(concat!(env!("OUT_DIR"), "/unicode_tables.rs"));
