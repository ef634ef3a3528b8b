/*
 * Composes the desk window's picture and shape: paint lays the finished skin, drawn at the same
 * scale, at the left, adds the navy picture panel at the right and fills the two green cut-out
 * strips; mask marks each pure-green pixel of such a picture as cut out.
 */
#include "tools/artwork/desk_background_painter.h"

#include <QLinearGradient>
#include <QPainter>

namespace ledgerleaf {

QImage DeskBackgroundPainter::paint(const QImage& skin, int scale) {
    QImage image(kWidth * scale, kHeight * scale, QImage::Format_RGB32);
    QPainter p(&image);
    // Drawn before the scale transform, so a scale-2 skin fills the doubled image's left 1880
    // columns pixel for pixel.
    p.drawImage(0, 0, skin);
    if (scale != 1)
        p.scale(scale, scale);

    // The picture panel: a navy field in a two-line frame.
    const QRect panel(940, 30, 300, 490);
    QLinearGradient navy(0, panel.top(), 0, panel.bottom());
    navy.setColorAt(0.0, QColor(8, 10, 118));
    navy.setColorAt(0.5, QColor(0, 0, 128));
    navy.setColorAt(1.0, QColor(6, 8, 104));
    p.fillRect(panel, navy);
    p.setPen(QColor(0, 0, 48));
    p.drawRect(panel.adjusted(0, 0, -1, -1));
    p.setPen(QColor(70, 78, 170));
    p.drawRect(panel.adjusted(1, 1, -2, -2));

    // The cut-out strips are filled last and without smoothing, so their edges stay exact.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(kTopCut, QColor(0, 255, 0));
    p.fillRect(kBottomCut, QColor(0, 255, 0));
    p.end();
    return image;
}

QImage DeskBackgroundPainter::mask(const QImage& background) {
    QImage bits(background.size(), QImage::Format_MonoLSB);
    bits.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < background.height(); ++y) {
        for (int x = 0; x < background.width(); ++x) {
            // The alpha byte is masked off, so only red, green and blue decide a cut.
            const bool cut = (background.pixel(x, y) & 0xFFFFFFU) == 0x00FF00U;
            bits.setPixel(x, y, cut ? 0 : 1);
        }
    }
    return bits;
}

}  // namespace ledgerleaf
