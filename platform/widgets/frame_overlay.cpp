/*
 * Redraws a QFrame's frame on top of its children when the display scale puts logical pixels
 * between screen pixels. The overlay is a child of the frame and follows it through an event
 * filter: resizes keep it the frame's size, new children push it back to the top, and state
 * changes repaint it. paintEvent has the style draw the frame once, at logical size, into a cached
 * image, then draws each side of it as a strip of whole device pixels.
 */
#include "platform/widgets/frame_overlay.h"

#include <QChildEvent>
#include <QEvent>
#include <QFrame>
#include <QPainter>
#include <QStyle>

#include "platform/widgets/device_pixels.h"

namespace ledgerleaf {

namespace {

// QFrame::drawFrame is protected; a pointer to it taken through a subclass may be called on
// any frame.
struct FrameAccess : QFrame {
    static void draw(QFrame& frame, QPainter& painter) {
        (frame.*(&FrameAccess::drawFrame))(&painter);
    }
};

}  // namespace

FrameOverlay* FrameOverlay::attach(QFrame& frame) {
    return new FrameOverlay(frame);
}

FrameOverlay::FrameOverlay(QFrame& frame) : QWidget(&frame), frame_(frame) {
    setObjectName(QStringLiteral("frameOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(frame.rect());
    frame.installEventFilter(this);
    // Puts the overlay above the children the frame already has; later ones are handled in
    // eventFilter.
    raise();
}

bool FrameOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &frame_) {
        switch (event->type()) {
            case QEvent::Resize:
                setGeometry(frame_.rect());
                break;
            case QEvent::ChildAdded:
                // A child added later (a scroll bar) must not cover the frame either.
                if (static_cast<QChildEvent*>(event)->child() != this)
                    raise();
                break;
            case QEvent::FocusIn:
            case QEvent::FocusOut:
            case QEvent::Enter:
            case QEvent::Leave:
            case QEvent::EnabledChange:
            case QEvent::PaletteChange:
            case QEvent::StyleChange:
                update();
                break;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

const QImage& FrameOverlay::frameImage() {
    // Size, focus, hover, enabled state and palette are folded into one key, so that a change in
    // any of them redraws the cached image.
    const qint64 key = (qint64(frame_.width()) << 40) ^ (qint64(frame_.height()) << 24) ^
                       (qint64(frame_.hasFocus()) << 1) ^ qint64(frame_.underMouse()) ^
                       (qint64(frame_.isEnabled()) << 2) ^ (frame_.palette().cacheKey() << 3);
    if (image_.isNull() || key != imageKey_) {
        image_ = QImage(frame_.size(), QImage::Format_ARGB32_Premultiplied);
        image_.fill(Qt::transparent);
        QPainter p(&image_);
        FrameAccess::draw(frame_, p);
        imageKey_ = key;
    }
    return image_;
}

void FrameOverlay::paintEvent(QPaintEvent*) {
    const int logical = frame_.frameWidth();
    if (logical <= 0)
        return;
    QPainter p(this);
    // At whole scales the style's own frame already lands on whole pixels, so the overlay draws
    // nothing.
    if (!device_pixels::fractional(p))
        return;
    const QImage& frame = frameImage();
    const QRect device = device_pixels::inside(p, rect());
    // The frame's logical width in screen pixels, for example 1 at 125 % gives floor(1.25 + 1/64)
    // = 1.
    const int line = device_pixels::lineWidth(p, logical);
    const int w = frame.width();
    const int h = frame.height();
    device_pixels::DeviceCoordinates onPixels(p);
    // Each side of the frame, stretched along its length and squeezed to whole pixels across.
    p.drawImage(QRect(device.left(), device.top(), line, device.height()),
                frame.copy(0, 0, logical, h));
    // The right and bottom strips start line - 1 pixels before the last pixel so that they end on
    // it: with device.right() at 99 and line at 1, the strip is column 99 alone.
    p.drawImage(QRect(device.right() - line + 1, device.top(), line, device.height()),
                frame.copy(w - logical, 0, logical, h));
    p.drawImage(QRect(device.left(), device.top(), device.width(), line),
                frame.copy(0, 0, w, logical));
    p.drawImage(QRect(device.left(), device.bottom() - line + 1, device.width(), line),
                frame.copy(0, h - logical, w, logical));
}

}  // namespace ledgerleaf
