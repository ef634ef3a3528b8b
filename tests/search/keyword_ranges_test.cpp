#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "search/keyword_matcher.h"
#include "search/keyword_ranges.h"

namespace ledgerleaf {
namespace {

std::string utf8(std::u16string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size())
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

struct RangeCase {
    std::u16string text;
    std::string keyword;
    std::vector<TextRange> expected;
};

// Where the keyword is highlighted; the search must agree that the memo matches exactly when
// there is a range.
TEST(KeywordRanges, FindEveryOccurrenceAsTheSearchMatches) {
    const RangeCase cases[] = {
        {u"Went to the PARK, the Park and park", "park", {{12, 4}, {22, 4}, {31, 4}}},
        {u"Went to the PARK", "PaRk", {{12, 4}}},
        {u"公园里的樱花开了，park很美", "公园", {{0, 2}}},
        {u"公园里的樱花开了，park很美", "Park很", {{9, 5}}},
        // A character outside the BMP before the match counts two units.
        {u"\U0001F338 park", "park", {{3, 4}}},
        {u"\U00010400x", "\U00010428", {{0, 2}}},  // Deseret capital and small long I
        // Folding that changes the length: ß is ss, the whole ß is covered.
        {u"Straße", "STRASSE", {{0, 6}}},
        {u"Straße", "ss", {{4, 1}}},
        {u"Ǆemal", "ǆ", {{0, 1}}},
        {u"ΣΊΣΥΦΟΣ", "σίσυφος", {{0, 7}}},
        // Full-width letters fold among themselves only.
        {u"ＰＡＲＫ park", "ｐａｒｋ", {{0, 4}}},
        // Occurrences never overlap.
        {u"aaaa a", "aa", {{0, 2}, {2, 2}}},
        {u"nothing here", "park", {}},
        {u"", "park", {}},
        {u"park", "", {}},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(utf8(c.text) + " / " + c.keyword);
        EXPECT_EQ(keywordRanges(c.text, c.keyword), c.expected);
        if (!c.keyword.empty()) {
            EXPECT_EQ(KeywordMatcher(c.keyword).matches(utf8(c.text)), !c.expected.empty());
        }
    }
}

}  // namespace
}  // namespace ledgerleaf
