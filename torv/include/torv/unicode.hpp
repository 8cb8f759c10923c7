/*
 * Holds fixed tables of property names and offers them as one continuous sequence. A walker keeps
 * a single running index across the tables and, at each step, works out which table that index
 * falls in. The names are views of string literals, so they stay valid after the walker is gone.
 * Separate walkers share only the constant tables, so each advances independently of the others.
 */
#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>

#include <torv/next_iterator.hpp>

// The names of the Unicode character properties that grammars may use as built-in rules.
namespace torv::unicode {

// Binary properties.
inline constexpr std::array<std::string_view, 58> BINARY_PROPERTY_NAMES = {
    "ALPHABETIC", "BIDI_CONTROL", "CASE_IGNORABLE", "CASED", "CHANGES_WHEN_CASEFOLDED",
    "CHANGES_WHEN_CASEMAPPED", "CHANGES_WHEN_LOWERCASED", "CHANGES_WHEN_TITLECASED",
    "CHANGES_WHEN_UPPERCASED", "DASH", "DEFAULT_IGNORABLE_CODE_POINT", "DEPRECATED", "DIACRITIC",
    "EMOJI", "EMOJI_COMPONENT", "EMOJI_MODIFIER", "EMOJI_MODIFIER_BASE", "EMOJI_PRESENTATION",
    "EXTENDED_PICTOGRAPHIC", "EXTENDER", "GRAPHEME_BASE", "GRAPHEME_EXTEND", "GRAPHEME_LINK",
    "HEX_DIGIT", "HYPHEN", "IDS_BINARY_OPERATOR", "IDS_TRINARY_OPERATOR", "ID_CONTINUE",
    "ID_START", "IDEOGRAPHIC", "JOIN_CONTROL", "LOGICAL_ORDER_EXCEPTION", "LOWERCASE", "MATH",
    "NONCHARACTER_CODE_POINT", "OTHER_ALPHABETIC", "OTHER_DEFAULT_IGNORABLE_CODE_POINT",
    "OTHER_GRAPHEME_EXTEND", "OTHER_ID_CONTINUE", "OTHER_ID_START", "OTHER_LOWERCASE",
    "OTHER_MATH", "OTHER_UPPERCASE", "PATTERN_SYNTAX", "PATTERN_WHITE_SPACE",
    "PREPENDED_CONCATENATION_MARK", "QUOTATION_MARK", "RADICAL", "REGIONAL_INDICATOR",
    "SENTENCE_TERMINAL", "SOFT_DOTTED", "TERMINAL_PUNCTUATION", "UNIFIED_IDEOGRAPH", "UPPERCASE",
    "VARIATION_SELECTOR", "WHITE_SPACE", "XID_CONTINUE", "XID_START",
};

// General categories, single and grouped.
inline constexpr std::array<std::string_view, 38> CATEGORY_PROPERTY_NAMES = {
    "CASED_LETTER", "CLOSE_PUNCTUATION", "CONNECTOR_PUNCTUATION", "CONTROL", "CURRENCY_SYMBOL",
    "DASH_PUNCTUATION", "DECIMAL_NUMBER", "ENCLOSING_MARK", "FINAL_PUNCTUATION", "FORMAT",
    "INITIAL_PUNCTUATION", "LETTER", "LETTER_NUMBER", "LINE_SEPARATOR", "LOWERCASE_LETTER", "MARK",
    "MATH_SYMBOL", "MODIFIER_LETTER", "MODIFIER_SYMBOL", "NONSPACING_MARK", "NUMBER",
    "OPEN_PUNCTUATION", "OTHER", "OTHER_LETTER", "OTHER_NUMBER", "OTHER_PUNCTUATION",
    "OTHER_SYMBOL", "PARAGRAPH_SEPARATOR", "PRIVATE_USE", "PUNCTUATION", "SEPARATOR",
    "SPACE_SEPARATOR", "SPACING_MARK", "SURROGATE", "SYMBOL", "TITLECASE_LETTER", "UNASSIGNED",
    "UPPERCASE_LETTER",
};

// Scripts.
inline constexpr std::array<std::string_view, 163> SCRIPT_PROPERTY_NAMES = {
    "ADLAM", "AHOM", "ANATOLIAN_HIEROGLYPHS", "ARABIC", "ARMENIAN", "AVESTAN", "BALINESE", "BAMUM",
    "BASSA_VAH", "BATAK", "BENGALI", "BHAIKSUKI", "BOPOMOFO", "BRAHMI", "BRAILLE", "BUGINESE",
    "BUHID", "CANADIAN_ABORIGINAL", "CARIAN", "CAUCASIAN_ALBANIAN", "CHAKMA", "CHAM", "CHEROKEE",
    "CHORASMIAN", "COMMON", "COPTIC", "CUNEIFORM", "CYPRIOT", "CYPRO_MINOAN", "CYRILLIC",
    "DESERET", "DEVANAGARI", "DIVES_AKURU", "DOGRA", "DUPLOYAN", "EGYPTIAN_HIEROGLYPHS", "ELBASAN",
    "ELYMAIC", "ETHIOPIC", "GEORGIAN", "GLAGOLITIC", "GOTHIC", "GRANTHA", "GREEK", "GUJARATI",
    "GUNJALA_GONDI", "GURMUKHI", "HAN", "HANGUL", "HANIFI_ROHINGYA", "HANUNOO", "HATRAN", "HEBREW",
    "HIRAGANA", "IMPERIAL_ARAMAIC", "INHERITED", "INSCRIPTIONAL_PAHLAVI", "INSCRIPTIONAL_PARTHIAN",
    "JAVANESE", "KAITHI", "KANNADA", "KATAKANA", "KAWI", "KAYAH_LI", "KHAROSHTHI",
    "KHITAN_SMALL_SCRIPT", "KHMER", "KHOJKI", "KHUDAWADI", "LAO", "LATIN", "LEPCHA", "LIMBU",
    "LINEAR_A", "LINEAR_B", "LISU", "LYCIAN", "LYDIAN", "MAHAJANI", "MAKASAR", "MALAYALAM",
    "MANDAIC", "MANICHAEAN", "MARCHEN", "MASARAM_GONDI", "MEDEFAIDRIN", "MEETEI_MAYEK",
    "MENDE_KIKAKUI", "MEROITIC_CURSIVE", "MEROITIC_HIEROGLYPHS", "MIAO", "MODI", "MONGOLIAN",
    "MRO", "MULTANI", "MYANMAR", "NABATAEAN", "NAG_MUNDARI", "NANDINAGARI", "NEW_TAI_LUE", "NEWA",
    "NKO", "NUSHU", "NYIAKENG_PUACHUE_HMONG", "OGHAM", "OL_CHIKI", "OLD_HUNGARIAN", "OLD_ITALIC",
    "OLD_NORTH_ARABIAN", "OLD_PERMIC", "OLD_PERSIAN", "OLD_SOGDIAN", "OLD_SOUTH_ARABIAN",
    "OLD_TURKIC", "OLD_UYGHUR", "ORIYA", "OSAGE", "OSMANYA", "PAHAWH_HMONG", "PALMYRENE",
    "PAU_CIN_HAU", "PHAGS_PA", "PHOENICIAN", "PSALTER_PAHLAVI", "REJANG", "RUNIC", "SAMARITAN",
    "SAURASHTRA", "SHARADA", "SHAVIAN", "SIDDHAM", "SIGNWRITING", "SINHALA", "SOGDIAN",
    "SORA_SOMPENG", "SOYOMBO", "SUNDANESE", "SYLOTI_NAGRI", "SYRIAC", "TAGALOG", "TAGBANWA",
    "TAI_LE", "TAI_THAM", "TAI_VIET", "TAKRI", "TAMIL", "TANGSA", "TANGUT", "TELUGU", "THAANA",
    "THAI", "TIBETAN", "TIFINAGH", "TIRHUTA", "TOTO", "UGARITIC", "VAI", "VITHKUQI", "WANCHO",
    "WARANG_CITI", "YEZIDI", "YI", "ZANABAZAR_SQUARE",
};

// Walks the binary property names, then the categories, then the scripts.
class UnicodePropertyNames {
public:
    // Finds the name by reducing a copy of the running index by the size of each table it passes.
    // With sizes 58, 38 and 163, index 60 skips the first table, becomes 2 and yields
    // "CONNECTOR_PUNCTUATION"; index 96 becomes 38, then 0, and yields "ADLAM".
    std::optional<std::string_view> next() noexcept {
        std::size_t index = index_;
        for (const std::span<const std::string_view> list : lists) {
            if (index < list.size()) {
                // The member advances by one over the whole sequence, while the local index is
                // relative to the current table; returning uses the local one, so this increment
                // does not shift the result.
                ++index_;
                return list[index];
            }
            // Cannot wrap below zero, as this is reached only when index is at least the size of
            // the list.
            index -= list.size();
        }
        // Reached from index 259 on, the sum of the three sizes. The member is left unchanged
        // here, so further calls keep returning nothing.
        return std::nullopt;
    }

    // Hands over a pointer to this walker, not a copy, so the walker must outlive the iterator. It
    // does not reset the index: names already taken through next() are not offered again.
    NextIterator<UnicodePropertyNames> begin() { return NextIterator<UnicodePropertyNames>(this); }
    std::default_sentinel_t end() { return {}; }

private:
    // The order here is the order of the walk, and next() takes the sizes from the spans, so
    // another table needs only an entry here and a larger count. Each table's declared size must
    // equal its number of names: a larger one would compile and leave empty names at its end,
    // which the walk would return.
    static constexpr std::array<std::span<const std::string_view>, 3> lists = {
        BINARY_PROPERTY_NAMES, CATEGORY_PROPERTY_NAMES, SCRIPT_PROPERTY_NAMES};

    // Counts the names returned so far, from 0 to 259.
    std::size_t index_ = 0;
};

// A fresh walk over all the names, from the first.
inline UnicodePropertyNames unicode_property_names() noexcept { return {}; }

}  // namespace torv::unicode
