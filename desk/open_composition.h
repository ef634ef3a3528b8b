#pragma once

#include <QObject>
#include <QString>

class QPlainTextEdit;

namespace ledgerleaf {

// What an input method holds in the memo editor: pinyin with its underline and candidate window,
// typed but not yet text. It is no part of the memo until the input method commits it, so
// whatever changes the day shown, reads the record again or ends the program settles it first
// (commit()): an open composition becomes text on the day it was typed on, and the input method
// starts afresh, so no later key or focus change brings it back onto another day. A composition
// the user cancelled (Escape, or Backspace over all of it) is dropped at once and the input
// method reset, so nothing removed comes back at the next focus change.
class OpenComposition : public QObject {
    Q_OBJECT
  public:
    explicit OpenComposition(QPlainTextEdit& editor);

    // Whether the editor shows a composition the input method has not committed yet.
    bool isOpen() const { return !preedit_.isEmpty(); }
    // Turns an open composition into text where it stands (the editor's text-changed event
    // follows, as for typed text) and resets the input method. Nothing happens without one.
    void commit();
    // The editor shows another text (another day): the input method is told where the cursor
    // now is, so its candidate window follows.
    void textReplaced();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool editorHasFocus() const;
    void resetInputMethod();

    QPlainTextEdit& editor_;
    // The composition as the editor shows it; empty when there is none.
    QString preedit_;
};

}  // namespace ledgerleaf
