#pragma once

#include <QRect>

class QPainter;

namespace ledgerleaf {

// Drawing on whole screen pixels at any display scale. At 125 % or 150 % a widget's edges fall
// between screen pixels; a 1-pixel line drawn on its last logical row or column is then rounded
// onto a pixel the widget does not own, or that a child paints over, and vanishes.
namespace device_pixels {

// The screen pixels that lie wholly inside `logical` (in the painter's current coordinates), as a
// rectangle in device pixels. At scale 1 it is `logical` moved by the painter's offset.
[[nodiscard]] QRect inside(const QPainter& painter, const QRect& logical);

// True when the painter draws at a scale that puts logical pixels between screen pixels.
[[nodiscard]] bool fractional(const QPainter& painter);

// The width in screen pixels of a line that is `logicalWidth` pixels wide: at least one pixel,
// whole pixels only.
[[nodiscard]] int lineWidth(const QPainter& painter, int logicalWidth);

// Lets the painter draw in device pixels until the guard ends.
class DeviceCoordinates {
  public:
    explicit DeviceCoordinates(QPainter& painter);
    ~DeviceCoordinates();
    DeviceCoordinates(const DeviceCoordinates&) = delete;
    DeviceCoordinates& operator=(const DeviceCoordinates&) = delete;

  private:
    QPainter& painter_;
};

}  // namespace device_pixels

}  // namespace ledgerleaf
