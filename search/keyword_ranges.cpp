#include "search/keyword_ranges.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <cstring>
#include <string>

#include "search/keyword_matcher.h"

namespace ledgerleaf {
namespace {

std::u16string toUtf16(std::string_view utf8) {
    std::u16string out(utf8.size() + 1, u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), &length,
                         utf8.data(), int32_t(utf8.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status))
        return {};
    out.resize(std::size_t(length));
    return out;
}

// The full case folding of one code point, appended in UTF-16.
void appendFolded(UChar32 c, std::u16string& out) {
    if (c < 0x80) {
        out.push_back(char16_t(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c));
        return;
    }
    UChar source[2];
    int32_t length = 0;
    U16_APPEND_UNSAFE(source, length, c);
    UChar folded[8];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = u_strFoldCase(folded, 8, source, length, U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status)) {
        out.append(reinterpret_cast<const char16_t*>(source), std::size_t(length));
        return;
    }
    out.append(reinterpret_cast<const char16_t*>(folded), std::size_t(n));
}

}  // namespace

std::vector<TextRange> keywordRanges(std::u16string_view text, std::string_view keywordUtf8) {
    std::vector<TextRange> ranges;
    const std::u16string keyword = toUtf16(KeywordMatcher::fold(keywordUtf8));
    if (keyword.empty() || text.empty())
        return ranges;

    // The folded text, and for each of its units the source character it came from.
    std::u16string folded;
    std::vector<int> from, to;  // the source character's first unit and the unit after it
    folded.reserve(text.size());
    from.reserve(text.size());
    to.reserve(text.size());
    const auto* s = reinterpret_cast<const UChar*>(text.data());
    const auto length = int32_t(text.size());
    for (int32_t i = 0; i < length;) {
        const int32_t begin = i;
        UChar32 c;
        U16_NEXT(s, i, length, c);
        const std::size_t before = folded.size();
        appendFolded(c, folded);
        from.insert(from.end(), folded.size() - before, begin);
        to.insert(to.end(), folded.size() - before, i);
    }

    const std::u16string_view haystack(folded);
    int covered = 0;  // source units already inside a range
    for (std::size_t at = haystack.find(keyword); at != std::u16string_view::npos;
         at = haystack.find(keyword, at + keyword.size())) {
        const int start = from[at];
        const int end = to[at + keyword.size() - 1];
        if (start < covered)
            continue;  // began inside the character that ended the previous range
        ranges.push_back({start, end - start});
        covered = end;
    }
    return ranges;
}

}  // namespace ledgerleaf
