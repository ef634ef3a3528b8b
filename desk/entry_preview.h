#pragma once

#include <QString>

namespace ledgerleaf {

// How a day's entry is shown where there is no room for it: the tooltip of a calendar day and the
// rows of the same-day window.

inline constexpr int kPreviewCharacters = 60;

// The first `characters` characters of a memo on one line: line breaks and tabs become single
// spaces, leading and trailing blanks go, and "…" ends a shortened text. A character outside
// the Basic Multilingual Plane counts once and is never cut in half.
QString memoPreview(const QString& memo, int characters = kPreviewCharacters);

// The memo preview, then "(有图片)" on a line of its own when the day has a picture; empty for
// an empty memo without a picture.
QString entryPreview(const QString& memo, bool hasPicture);

}  // namespace ledgerleaf
