#include "platform/widgets/device_pixels.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace ledgerleaf::device_pixels {

namespace {

// Positions that miss a whole pixel by less than this are taken as whole (rounding in the
// transform, not a real fraction).
constexpr qreal kSlack = 1.0 / 64;

qreal scaleOf(const QPainter& painter) {
    const QTransform t = painter.deviceTransform();
    return std::max(std::abs(t.m11()), std::abs(t.m22()));
}

}  // namespace

QRect inside(const QPainter& painter, const QRect& logical) {
    const QRectF device =
        painter.deviceTransform().mapRect(QRectF(logical.topLeft(), QSizeF(logical.size())));
    const int left = static_cast<int>(std::ceil(device.left() - kSlack));
    const int top = static_cast<int>(std::ceil(device.top() - kSlack));
    const int right = static_cast<int>(std::floor(device.right() + kSlack));
    const int bottom = static_cast<int>(std::floor(device.bottom() + kSlack));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

bool fractional(const QPainter& painter) {
    const QTransform t = painter.deviceTransform();
    const auto whole = [](qreal v) { return std::abs(v - std::round(v)) < kSlack; };
    return !whole(t.m11()) || !whole(t.m22()) || !whole(t.dx()) || !whole(t.dy());
}

int lineWidth(const QPainter& painter, int logicalWidth) {
    return std::max(1, static_cast<int>(std::floor(logicalWidth * scaleOf(painter) + kSlack)));
}

DeviceCoordinates::DeviceCoordinates(QPainter& painter) : painter_(painter) {
    painter_.save();
    // The world transform is what the widget set; the rest of the device transform (the
    // widget's place in its window and the screen's scale) stays, so undo all of it.
    const QTransform toDevice = painter_.deviceTransform();
    painter_.setWorldTransform(toDevice.inverted() * painter_.worldTransform(), false);
    painter_.setRenderHint(QPainter::Antialiasing, false);
}

DeviceCoordinates::~DeviceCoordinates() {
    painter_.restore();
}

}  // namespace ledgerleaf::device_pixels
