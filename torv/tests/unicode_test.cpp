/*
 * Pins the listed Unicode property names: how many there are, the order they come in, and how a
 * walk over them behaves. The tests drain a walk with one helper or step it by hand with next(),
 * and look names up in the binary, category and script lists directly. Adding or removing a name
 * shifts the fixed indices and the total, so these must change with it.
 */
#include <torv/unicode.hpp>

#include <algorithm>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace torv::unicode {
namespace {

std::vector<std::string_view> all_names() {
    std::vector<std::string_view> names;
    for (std::string_view name : unicode_property_names()) names.push_back(name);
    return names;
}

// The indices follow from the list sizes: 58 binary properties take 0 to 57, 38 categories 58 to
// 95 and 163 scripts 96 to 258, 259 in all.
TEST(UnicodePropertyNames, AllThreeListsInOrder) {
    const std::vector<std::string_view> names = all_names();
    ASSERT_EQ(names.size(), 259u);
    EXPECT_EQ(names[0], "ALPHABETIC");
    EXPECT_EQ(names[57], "XID_START");
    EXPECT_EQ(names[58], "CASED_LETTER");
    EXPECT_EQ(names[95], "UPPERCASE_LETTER");
    EXPECT_EQ(names[96], "ADLAM");
    EXPECT_EQ(names[258], "ZANABAZAR_SQUARE");
    EXPECT_EQ(std::set<std::string_view>(names.begin(), names.end()).size(), 259u);
    for (const auto& [binary, category] :
         {std::pair{"LOWERCASE", "LOWERCASE_LETTER"}, {"UPPERCASE", "UPPERCASE_LETTER"},
          {"MATH", "MATH_SYMBOL"}, {"DASH", "DASH_PUNCTUATION"}}) {
        EXPECT_NE(std::find(BINARY_PROPERTY_NAMES.begin(), BINARY_PROPERTY_NAMES.end(), binary),
                  BINARY_PROPERTY_NAMES.end());
        EXPECT_NE(std::find(CATEGORY_PROPERTY_NAMES.begin(), CATEGORY_PROPERTY_NAMES.end(), category),
                  CATEGORY_PROPERTY_NAMES.end());
    }
}

// The listed order, which is not the byte order of the names.
TEST(UnicodePropertyNames, ListedOrderIsKept) {
    // Holds for direct neighbours only, not for just any earlier position. In byte order 'D' comes
    // before '_', so a sorted list would put CASED ahead of CASE_IGNORABLE and fail.
    const auto before = [](const auto& list, std::string_view first, std::string_view second) {
        return std::find(list.begin(), list.end(), first) + 1 ==
               std::find(list.begin(), list.end(), second);
    };
    EXPECT_TRUE(before(BINARY_PROPERTY_NAMES, "CASE_IGNORABLE", "CASED"));
    EXPECT_TRUE(before(BINARY_PROPERTY_NAMES, "ID_START", "IDEOGRAPHIC"));
    EXPECT_TRUE(before(SCRIPT_PROPERTY_NAMES, "NEW_TAI_LUE", "NEWA"));
    EXPECT_TRUE(before(SCRIPT_PROPERTY_NAMES, "OL_CHIKI", "OLD_HUNGARIAN"));
}

TEST(UnicodePropertyNames, EachCallIsAFreshWalk) {
    UnicodePropertyNames first = unicode_property_names();
    EXPECT_EQ(first.next(), "ALPHABETIC");
    EXPECT_EQ(first.next(), "BIDI_CONTROL");
    UnicodePropertyNames second = unicode_property_names();
    EXPECT_EQ(second.next(), "ALPHABETIC");
    EXPECT_EQ(first.next(), "CASE_IGNORABLE");
    EXPECT_EQ(all_names(), all_names());
    // Running the first walk dry must not move the second, which has given one name so far and so
    // goes on with the next.
    while (first.next()) {
    }
    EXPECT_EQ(first.next(), std::nullopt);  // stays over
    EXPECT_EQ(second.next(), "BIDI_CONTROL");
}

}  // namespace
}  // namespace torv::unicode
