#pragma once

#include <QImage>
#include <QWidget>

class QFrame;

namespace ledgerleaf {

// Keeps a framed control's 1-pixel frame whole at 125 % and 150 %. There the frame's last row
// and column fall between screen pixels: Qt rounds them onto pixels that the control's own
// child (the list's or the editor's paper) paints over, or that lie outside the control, and
// the right or bottom line vanishes. The overlay lies on top of the control's children, takes
// no mouse and no focus, and at such a scale draws the frame again, as the control's style
// draws it, onto the whole screen pixels just inside the control. At whole scales (100 %,
// 200 %) it draws nothing.
class FrameOverlay : public QWidget {
  public:
    // Attaches an overlay to `frame`, owned by it.
    static FrameOverlay* attach(QFrame& frame);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    explicit FrameOverlay(QFrame& frame);
    // The frame as the style draws it at scale 1, cached for the control's size and state.
    const QImage& frameImage();

    QFrame& frame_;
    QImage image_;
    qint64 imageKey_ = 0;
};

}  // namespace ledgerleaf
