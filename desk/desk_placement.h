#pragma once

#include <QPoint>
#include <functional>

class QWidget;

namespace ledgerleaf {

// Keeps the frameless desk window docked: on every tick of the alignment timer it snaps the
// window to the top and left screen edges when it comes within 50 pixels of them (or beyond),
// and pulls it back inside the right edge. The bottom edge has no rule.
class DeskPlacement {
  public:
    static constexpr int kSnapDistance = 50;

    // `screenWidth` gives the primary screen's width, read afresh at every tick.
    DeskPlacement(QWidget& window, std::function<int()> screenWidth);

    void align_desk();

    // Where one tick puts a window at `at`, `width` wide, on a primary screen `screenWidth`
    // wide: the top within 50 of the screen's top (or above it) goes to 0, then the left within
    // 50 of the left edge (or beyond it) to 0, then a left past (screen width - width) to
    // exactly that. On a screen narrower than the window that is a negative left, and the next
    // tick leaves it there.
    [[nodiscard]] static QPoint alignedPosition(QPoint at, int width, int screenWidth);

  private:
    QWidget& window_;
    std::function<int()> screenWidth_;
};

// The width of the primary screen in pixels (0 when there is none).
int primaryScreenWidth();

}  // namespace ledgerleaf
