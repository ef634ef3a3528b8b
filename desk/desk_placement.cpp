#include "desk/desk_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace ledgerleaf {

DeskPlacement::DeskPlacement(QWidget& window, std::function<int()> screenWidth)
    : window_(window), screenWidth_(std::move(screenWidth)) {}

QPoint DeskPlacement::alignedPosition(QPoint at, int width, int screenWidth) {
    if (at.y() < kSnapDistance)
        at.setY(0);
    if (at.x() < kSnapDistance)
        at.setX(0);
    // The test is strict: a right edge exactly on the screen's edge stays.
    const int rightmost = screenWidth - width;
    if (at.x() > rightmost)
        at.setX(rightmost);
    return at;
}

void DeskPlacement::align_desk() {
    // The rules are worked out first and the window moved once, straight to where they put
    // it: on a screen narrower than the window, moving it to 0 on the way to the right edge
    // made it jump twice on every tick.
    const QPoint target = alignedPosition(window_.pos(), window_.width(), screenWidth_());
    if (target != window_.pos())
        window_.move(target);
}

int primaryScreenWidth() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}

}  // namespace ledgerleaf
