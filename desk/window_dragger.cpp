/*
 * Moves a window by following a left-button drag through event filters on the window and on each
 * handle, which all share one three-state machine. The new window position is the window's
 * position at the press plus the mouse's global movement since the press. ClickRelay turns presses
 * and double-clicks on plain controls into signals.
 */
#include "desk/window_dragger.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace ledgerleaf {

// The dragger is the window's child, so it goes with the window, and the window's own surface is
// the first handle.
WindowDragger::WindowDragger(QWidget* window) : QObject(window), window_(window) {
    addHandle(window);
}

void WindowDragger::addHandle(QWidget* handle) {
    handle->installEventFilter(this);
}

bool WindowDragger::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* press = static_cast<QMouseEvent*>(event);
            if (press->button() != Qt::LeftButton)
                return false;
            state_ = State::Pressed;
            pressAt_ = press->globalPosition().toPoint();
            windowAt_ = window_->pos();
            return true;
        }
        case QEvent::MouseMove: {
            auto* move = static_cast<QMouseEvent*>(event);
            if (state_ == State::Idle)
                return false;
            if (!(move->buttons() & Qt::LeftButton)) {
                // The release went elsewhere (a dialog took the mouse): nothing follows it.
                state_ = State::Idle;
                return false;
            }
            const QPoint moved = move->globalPosition().toPoint() - pressAt_;
            // Moves below the platform's drag distance are swallowed without moving the window.
            // For example, with a distance of 10, a move of 3 right and 4 down has a Manhattan
            // length of 7 and leaves the window where it is.
            if (state_ == State::Pressed &&
                moved.manhattanLength() < QApplication::startDragDistance())
                return true;
            state_ = State::Moving;
            window_->move(windowAt_ + moved);
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* release = static_cast<QMouseEvent*>(event);
            if (state_ == State::Idle || release->button() != Qt::LeftButton)
                return false;
            state_ = State::Idle;
            return true;
        }
        case QEvent::MouseButtonDblClick:
            // The second press of a double-click belongs to the handle and moves nothing.
            state_ = State::Idle;
            return false;
        default:
            return false;
    }
}

ClickRelay::ClickRelay(QWidget* control, bool keepPresses)
    : QObject(control), keepPresses_(keepPresses) {
    control->installEventFilter(this);
}

bool ClickRelay::eventFilter(QObject*, QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return false;
    if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
        return false;
    if (event->type() == QEvent::MouseButtonDblClick) {
        emit doubleClicked();
        return true;
    }
    emit pressed();
    // The return value decides whether the press is consumed here or goes on to the control and
    // its parents.
    return keepPresses_;
}

}  // namespace ledgerleaf
