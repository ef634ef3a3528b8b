#include "platform/widgets/colour_picker.h"

#include <QColorDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/widgets/device_pixels.h"

namespace ledgerleaf {

ColourPicker::ColourPicker(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void ColourPicker::setColour(const QColor& colour) {
    colour_ = colour;
    update();
}

void ColourPicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The swatch is drawn on whole screen pixels: at 125 % or 150 % its edges fall between
    // them, and a frame drawn on the widget's last logical pixels loses a side.
    const QRect swatch = device_pixels::inside(p, rect());
    const int line = device_pixels::lineWidth(p, 1);
    device_pixels::DeviceCoordinates onPixels(p);
    p.fillRect(swatch, QColor(60, 40, 20));
    p.fillRect(swatch.adjusted(line, line, -line, -line), colour_);
    if (hasFocus()) {
        QPen dots(Qt::black, line, Qt::DotLine);
        p.setPen(dots);
        const QRect ring = swatch.adjusted(2 * line, 2 * line, -2 * line, -2 * line);
        p.drawRect(ring.adjusted(0, 0, -line, -line).translated(line / 2, line / 2));
    }
}

void ColourPicker::mousePressEvent(QMouseEvent* event) {
    // The press belongs to the swatch: it must not reach the window behind and move it.
    event->accept();
}

void ColourPicker::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        pick();
}

void ColourPicker::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        pick();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ColourPicker::pick() {
    const QColor chosen =
        chooser_ ? chooser_(colour_)
                 : QColorDialog::getColor(colour_, nullptr, QStringLiteral("背景色设置"));
    if (!chosen.isValid())
        return;
    setColour(chosen);
    emit colourChosen(chosen);
}

}  // namespace ledgerleaf
