/*
 * Builds the short one-line previews of a day's entry. memoPreview walks the trimmed memo once,
 * turning each run of line-break characters into one pending space and counting a surrogate pair
 * as a single character. entryPreview adds the picture marker after that preview.
 */
#include "desk/entry_preview.h"

namespace ledgerleaf {
namespace {

bool breaksLine(QChar c) {
    return c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator || c == u'\v' || c == u'\f';
}

}  // namespace

QString memoPreview(const QString& whole, int characters) {
    const QString memo = whole.trimmed();
    QString line;
    line.reserve(std::min<qsizetype>(memo.size(), characters * 2 + 2));
    int taken = 0;
    bool pendingSpace = false;
    for (qsizetype i = 0; i < memo.size(); ++i) {
        const QChar c = memo.at(i);
        if (breaksLine(c)) {
            // A whole run of breaks, such as "\r\n\t", leaves just one pending space, and a break
            // before any text leaves none.
            pendingSpace = !line.isEmpty();
            continue;
        }
        const qsizetype units =
            c.isHighSurrogate() && i + 1 < memo.size() && memo.at(i + 1).isLowSurrogate() ? 2 : 1;
        const int needed = pendingSpace ? 2 : 1;
        // A pending space counts toward the limit together with the next character. With
        // characters 3 and "ab\ncd", a and b take 2, and c then needs 2, giving 4 > 3, so the
        // result is "ab…".
        if (taken + needed > characters) {
            // trimmed drops a blank copied from the memo just before the cut, so "…" follows text
            // directly.
            return line.trimmed() + QChar(0x2026);  // …
        }
        if (pendingSpace) {
            line += u' ';
            ++taken;
            pendingSpace = false;
        }
        line += memo.mid(i, units);
        ++taken;
        i += units - 1;
    }
    return line.trimmed();
}

QString entryPreview(const QString& memo, bool hasPicture) {
    QString text = memoPreview(memo);
    if (hasPicture) {
        if (!text.isEmpty())
            text += u'\n';
        text += QStringLiteral("(有图片)");
    }
    return text;
}

}  // namespace ledgerleaf
