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

#[cfg(test)]
mod tests {
    use super::*;

    /// The first and last code point of a line of a data file: `FIRST..LAST ; ...` or
    /// `CODE ; ...`.
    fn range_of(line: &str) -> (char, char) {
        let codes = line.split(';').next().unwrap().trim();
        let (first, last) = codes.split_once("..").unwrap_or((codes, codes));
        let code = |text| char::from_u32(u32::from_str_radix(text, 16).unwrap()).unwrap();
        (code(first), code(last))
    }

    #[test]
    fn predicates_hold_over_the_lines_of_the_data_files() {
        type Predicate = fn(char) -> bool;
        let cases: [(&str, Predicate, &str); 14] = [
            ("0041..005A    ; Lu #  [26] LATIN CAPITAL LETTER A..LATIN CAPITAL LETTER Z", UPPERCASE_LETTER, "@["),
            ("0061..007A    ; Ll #  [26] LATIN SMALL LETTER A..LATIN SMALL LETTER Z", LOWERCASE_LETTER, "`{A"),
            ("01C5          ; Lt #       LATIN CAPITAL LETTER D WITH SMALL LETTER Z WITH CARON", TITLECASE_LETTER, "\u{1C4}\u{1C6}"),
            ("02B0..02C1    ; Lm #  [18] MODIFIER LETTER SMALL H..MODIFIER LETTER REVERSED GLOTTAL STOP", MODIFIER_LETTER, "\u{2AF}\u{2C2}"),
            ("05D0..05EA    ; Lo #  [27] HEBREW LETTER ALEF..HEBREW LETTER TAV", OTHER_LETTER, "\u{5CF}"),
            ("0378..0379    ; Cn #   [2] <reserved-0378>..<reserved-0379>", UNASSIGNED, "\u{377}\u{37A}"),
            ("1E900..1E943  ; Adlam # L&  [68] ADLAM CAPITAL LETTER ALIF..ADLAM SMALL LETTER SHA", ADLAM, "\u{1E8FF}"),
            ("1E95E..1E95F  ; Adlam # Po   [2] ADLAM INITIAL EXCLAMATION MARK..ADLAM INITIAL QUESTION MARK", ADLAM, "\u{1E960}"),
            ("11A00         ; Zanabazar_Square # Lo       ZANABAZAR SQUARE LETTER A", ZANABAZAR_SQUARE, "\u{119FF}"),
            ("11A47         ; Zanabazar_Square # Mn       ZANABAZAR SQUARE SUBJOINER", ZANABAZAR_SQUARE, "\u{11A48}"),
            ("11F50..11F59  ; Kawi # Nd  [10] KAWI DIGIT ZERO..KAWI DIGIT NINE", KAWI, "9"),
            ("0009..000D    ; White_Space # Cc   [5] <control-0009>..<control-000D>", WHITE_SPACE, "\u{8}\u{E}a"),
            ("1F600         ; Emoji_Presentation   # E1.0   [1] (😀)       grinning face", EMOJI_PRESENTATION, "#"),
            ("0370..0373    ; Greek # L&   [4] GREEK CAPITAL LETTER HETA..GREEK SMALL LETTER ARCHAIC SAMPI", GREEK, "a"),
        ];
        for (line, predicate, outside) in cases {
            let (first, last) = range_of(line);
            assert!(predicate(first) && predicate(last), "{line}");
            for c in outside.chars() {
                assert!(!predicate(c), "{c:?} for {line}");
            }
        }
    }

    #[test]
    fn grouped_categories_are_the_union_of_their_members() {
        for c in ['A', 'a', '\u{1C5}', '\u{2B0}', '\u{5D0}'] {
            assert!(LETTER(c), "{c:?}");
        }
        assert!(CASED_LETTER('\u{1C5}') && !CASED_LETTER('\u{2B0}') && !CASED_LETTER('\u{5D0}'));
        assert!(OTHER('\u{378}') && OTHER('\u{0}') && !OTHER('a'));
        assert!(NUMBER('7') && PUNCTUATION('!') && SYMBOL('+') && SEPARATOR(' ') && MARK('\u{301}'));
        // Names that differ only by a suffix are different properties.
        assert!(LOWERCASE('\u{AA}') && !LOWERCASE_LETTER('\u{AA}'));
        assert!(MATH('+') && MATH('^') && !MATH_SYMBOL('^'));
    }

    #[test]
    fn case_folding_follows_the_common_and_simple_mappings() {
        // 03C2; C; 03C3 and 1E9E; S; 00DF, but not 1E9E; F; 0073 0073.
        let cases = [('ς', 'σ'), ('Σ', 'σ'), ('ẞ', 'ß'), ('\u{212A}', 'k'), ('Z', 'z'), ('ß', 'ß'), ('1', '1'), ('日', '日')];
        for (c, folded) in cases {
            assert_eq!(simple_fold(c), folded, "{c:?}");
        }
    }
}
