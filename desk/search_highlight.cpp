/*
 * Highlights a keyword in the memo editor with extra selections, so the document's text never
 * changes. expect stores a pending keyword, and onDayLoaded uses it up on the next load, whether
 * the keyword is found or not. shown_ counts the highlights, which lets clear skip the editor call
 * when nothing is shown.
 */
#include "desk/search_highlight.h"

#include <QPlainTextEdit>
#include <QTextEdit>
#include <string_view>

#include "search/keyword_ranges.h"

namespace ledgerleaf {
namespace {

// A marker yellow behind black text, readable on any background colour the user picks.
const QColor kHitBackground(0xff, 0xe0, 0x4f);

}  // namespace

void SearchHighlight::onDayLoaded() {
    // The keyword is moved out and then cleared explicitly, because a moved-from string has an
    // unspecified value. Each expected keyword therefore serves exactly one load.
    const std::string keyword = std::move(pending_);
    pending_.clear();
    clear();
    if (keyword.empty())
        return;
    const QString text = editor_->toPlainText();
    // The search runs over the editor's UTF-16 text, so the ranges come in the same units as
    // QTextCursor positions. `text` keeps the view's data alive.
    const std::vector<TextRange> ranges =
        keywordRanges(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                          std::size_t(text.size())),
                      keyword);
    if (ranges.empty())
        return;
    QTextCharFormat format;
    format.setBackground(kHitBackground);
    format.setForeground(Qt::black);
    QList<QTextEdit::ExtraSelection> selections;
    selections.reserve(qsizetype(ranges.size()));
    for (const TextRange& range : ranges) {
        QTextCursor cursor(editor_->document());
        cursor.setPosition(range.start);
        cursor.setPosition(range.start + range.length, QTextCursor::KeepAnchor);
        // Each occurrence gets its own cursor, anchored at its start and extended over its length.
        selections.append({cursor, format});
    }
    editor_->setExtraSelections(selections);
    // shown_ becomes non-zero only when highlights were actually set.
    shown_ = int(ranges.size());
    // The caret goes to the first occurrence, which brings it into view.
    QTextCursor first(editor_->document());
    first.setPosition(ranges.front().start);
    editor_->setTextCursor(first);
    editor_->ensureCursorVisible();
}

void SearchHighlight::onEdited() {
    // An edit also drops a pending keyword, so the next load shows no highlight.
    pending_.clear();
    clear();
}

void SearchHighlight::clear() {
    // When nothing is shown, the editor is left alone.
    if (shown_ == 0)
        return;
    editor_->setExtraSelections({});
    shown_ = 0;
}

}  // namespace ledgerleaf
