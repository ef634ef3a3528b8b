/*
 * Paints a soft drop shadow under a path. The shape is filled into an alpha mask padded by a
 * margin, the mask is blurred by three pairs of row and column box-blur passes, and the result is
 * tinted with the colour and drawn at the mask's place. When the painter is scaled, paint maps the
 * shape, offset and blur into device pixels and calls itself once with an unscaled painter.
 */
#include "tools/artwork/soft_shadow.h"

#include <QImage>
#include <cmath>
#include <vector>

namespace ledgerleaf {

namespace {

// One box-blur pass over the alpha channel, along rows or along columns.
void boxBlurAlpha(std::vector<int>& alpha, int width, int height, int radius, bool rows) {
    const int lines = rows ? height : width;
    const int length = rows ? width : height;
    // The line is copied first because each write below would otherwise change samples the sliding
    // window still has to read.
    std::vector<int> copy(length);
    const int span = 2 * radius + 1;
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> int& { return rows ? alpha[l * width + i] : alpha[i * width + l]; };
        for (int i = 0; i < length; ++i)
            copy[i] = at(i);
        // The window starts over positions -radius..radius, and those outside the line add
        // nothing. The divisor stays `span`, so edges fade: with radius 1 and the line {0, 255,
        // 0}, the first sum is 255 and the first output is 255 / 3 = 85.
        int sum = 0;
        for (int i = -radius; i <= radius; ++i) {
            if (i >= 0 && i < length)
                sum += copy[i];
        }
        for (int i = 0; i < length; ++i) {
            // Each step writes the current average, then drops the sample leaving the window and
            // adds the one entering it, so one pass costs the same for any radius.
            at(i) = sum / span;
            const int out = i - radius;
            const int in = i + radius + 1;
            if (out >= 0)
                sum -= copy[out];
            if (in < length)
                sum += copy[in];
        }
    }
}

}  // namespace

void SoftShadow::paint(QPainter& painter, const QPainterPath& shape, QPointF offset, int blur,
                       QColor colour) {
    const QTransform transform = painter.transform();
    const qreal scale = std::hypot(transform.m11(), transform.m12());
    // Any scale other than 1, within rounding error, takes the device-pixel path.
    if (std::abs(scale - 1.0) > 1e-9) {
        // A picture drawn larger (an "@2x" one): blur its own pixels, so the shadow is as soft
        // as at the picture's own size and as sharp as the rest of the larger picture.
        const QPointF scaledOffset = transform.map(offset) - transform.map(QPointF(0, 0));
        // The blur grows with the scale, so blur 4 at scale 2 becomes 8 device pixels.
        const int scaledBlur = static_cast<int>(std::lround(blur * scale));
        painter.save();
        painter.resetTransform();
        // The painter's transform is reset first, so the nested call sees scale 1 and does not
        // recurse again.
        paint(painter, transform.map(shape), scaledOffset, scaledBlur, colour);
        painter.restore();
        return;
    }
    // The margin must hold the spread of the blur. Three passes of radius blur / 2 spread at most
    // 1.5 × blur, so blur 4 spreads 6 pixels into a margin of 10.
    const int margin = blur * 2 + 2;
    const QRect bounds = shape.boundingRect().translated(offset).toAlignedRect().adjusted(
        -margin, -margin, margin, margin);
    QImage mask(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-bounds.topLeft() + offset);
        p.fillPath(shape, Qt::black);
    }
    const int w = bounds.width();
    const int h = bounds.height();
    std::vector<int> alpha(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[y * w + x] = qAlpha(line[x]);
    }
    // The radius is at least 1, so a blur of 0 or 1 still softens the edge.
    const int radius = std::max(1, blur / 2);
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurAlpha(alpha, w, h, radius, true);
        boxBlurAlpha(alpha, w, h, radius, false);
    }
    // The image is not premultiplied, so each pixel holds the colour unchanged and only its alpha
    // varies.
    QImage shadow(bounds.size(), QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // A fully covered pixel takes the colour's own alpha: 255 × 128 / 255 = 128 for a
            // colour of alpha 128.
            const int a = alpha[y * w + x] * colour.alpha() / 255;
            line[x] = qRgba(colour.red(), colour.green(), colour.blue(), a);
        }
    }
    painter.drawImage(bounds.topLeft(), shadow);
}

}  // namespace ledgerleaf
