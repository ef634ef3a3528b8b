#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

namespace ledgerleaf {

// Moves a frameless window with the mouse, as a title bar would. A left-button press on the
// window's own surface or on one of the handles never reaches the handle; the window follows
// the mouse only once it has moved past the platform's drag distance with the button held, so
// a click or a double-click leaves the window where it is. Double-clicks and mouse moves
// without a pending press still reach the handle.
class WindowDragger : public QObject {
    Q_OBJECT
  public:
    explicit WindowDragger(QWidget* window);

    // Presses on `handle` move the window.
    void addHandle(QWidget* handle);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    enum class State { Idle, Pressed, Moving };

    QWidget* window_;
    State state_ = State::Idle;
    QPoint pressAt_;   // global position of the press
    QPoint windowAt_;  // window position at the press
};

// Reports left-button presses and double-clicks on a control that has no such signals of its
// own (labels, picture boxes). With `keepPresses` the control keeps its presses, so they do not
// fall through to the window behind it and move it.
class ClickRelay : public QObject {
    Q_OBJECT
  public:
    ClickRelay(QWidget* control, bool keepPresses);

  signals:
    void pressed();
    void doubleClicked();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool keepPresses_;
};

}  // namespace ledgerleaf
