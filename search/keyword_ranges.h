#pragma once

#include <string_view>
#include <vector>

namespace ledgerleaf {

// A stretch of UTF-16 text: where it starts and how many code units it spans.
struct TextRange {
    int start = 0;
    int length = 0;
    bool operator==(const TextRange&) const = default;
};

// Every place where the keyword (UTF-8) occurs in `text` (UTF-16, as an editor holds it), with
// the matching of the keyword search: full Unicode case folding of both, so a memo in which the
// search finds the keyword yields at least one range. Occurrences do not overlap; a match that
// begins or ends inside the folding of one character (ß folds to ss) covers that whole
// character. In text order; empty for an empty keyword.
std::vector<TextRange> keywordRanges(std::u16string_view text, std::string_view keywordUtf8);

}  // namespace ledgerleaf
