#include "desk/open_composition.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QPlainTextEdit>

namespace ledgerleaf {

OpenComposition::OpenComposition(QPlainTextEdit& editor) : QObject(&editor), editor_(editor) {
    editor_.installEventFilter(this);
}

bool OpenComposition::editorHasFocus() const {
    return QGuiApplication::focusObject() == &editor_;
}

void OpenComposition::resetInputMethod() {
    // The input method serves the object with the focus; for any other there is nothing of
    // ours it could still hold.
    if (editorHasFocus())
        QGuiApplication::inputMethod()->reset();
}

bool OpenComposition::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &editor_ || event->type() != QEvent::InputMethod)
        return QObject::eventFilter(watched, event);
    const auto* im = static_cast<const QInputMethodEvent*>(event);
    const bool wasOpen = isOpen();
    preedit_ = im->preeditString();
    // An open composition that ends without text was cancelled. Some input method modules keep
    // their copy of it and hand it over as committed text at the next focus change: reset now,
    // so what the user removed stays removed.
    if (wasOpen && preedit_.isEmpty() && im->commitString().isEmpty()) {
        // The editor first takes the event (it takes the underlined text away), then the reset.
        QCoreApplication::sendEvent(&editor_, event);
        resetInputMethod();
        return true;
    }
    return false;
}

void OpenComposition::commit() {
    if (!isOpen())
        return;
    // The input method's own commit, while the editor has the focus: it sends its composition as
    // text and forgets it.
    if (editorHasFocus())
        QGuiApplication::inputMethod()->commit();
    if (isOpen()) {
        // No input method took it over (none is running, or it no longer knows the editor):
        // the text shown becomes text here.
        QInputMethodEvent done;
        done.setCommitString(preedit_);
        QCoreApplication::sendEvent(&editor_, &done);
        preedit_.clear();
    }
    resetInputMethod();
}

void OpenComposition::textReplaced() {
    if (editorHasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImQueryAll);
}

}  // namespace ledgerleaf
