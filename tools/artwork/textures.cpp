/*
 * Builds surface textures pixel by pixel. Seeded noise gives a brightness offset for each pixel,
 * and shade applies that offset to a base colour. Each image is size × scale pixels. The noise is
 * read at picture coordinates, so a scaled texture shows the same surface in finer detail.
 * scaleOf, draw and brush let a painter with a scaling transform place such a texture at its
 * picture size.
 */
#include "tools/artwork/textures.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "tools/artwork/noise.h"

namespace ledgerleaf {

namespace {

int clampChannel(float v) {
    // The value is rounded before clamping, so 255.4 gives 255 and -3 gives 0.
    return std::clamp(static_cast<int>(std::lround(v)), 0, 255);
}

// Blue takes only 0.8 of the offset, so shading leans warm: base (200, 190, 170) with delta -10
// gives (190, 180, 162).
QRgb shade(QColor base, float delta) {
    return qRgb(clampChannel(base.red() + delta), clampChannel(base.green() + delta),
                clampChannel(base.blue() + delta * 0.8f));
}

// The place in the picture of texture pixel `i` at `scale`: the noise is sampled there, so
// both sizes show the same surface.
float at(int i, int scale) {
    // At scale 2, texture pixel 3 samples picture position 1.5.
    return scale == 1 ? static_cast<float>(i) : static_cast<float>(i) / static_cast<float>(scale);
}

}  // namespace

int Textures::scaleOf(const QPainter& painter) {
    // Only the horizontal scale factor is read. It is rounded, so 1.25 gives 1 and 1.5 gives 2,
    // and shrinking transforms are held at 1.
    return std::max(1, static_cast<int>(std::lround(painter.transform().m11())));
}

void Textures::draw(QPainter& painter, QPointF at, const QImage& texture) {
    const int scale = scaleOf(painter);
    if (scale == 1)
        painter.drawImage(at, texture);
    else
        painter.drawImage(QRectF(at, QSizeF(texture.size()) / scale), texture);
}

QBrush Textures::brush(const QImage& texture, int scale) {
    QBrush brush(texture);
    if (scale != 1)
        brush.setTransform(QTransform::fromScale(1.0 / scale, 1.0 / scale));
    return brush;
}

QImage Textures::paper(QSize size, QColor base, std::uint32_t seed, int scale) {
    QImage image(size * scale, QImage::Format_RGB32);
    const Noise tone(seed);
    const Noise speck(seed + 101);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const float fy = at(y, scale);
        for (int x = 0; x < image.width(); ++x) {
            const float fx = at(x, scale);
            float delta = (tone.fractal(fx / 70.0f, fy / 70.0f, 3) - 0.5f) * 7.0f;
            // The speck test uses whole picture pixels, so at scale 2 each speck covers a 2 × 2
            // block in the same place as at scale 1. Only lattice values above 0.9965 darken.
            if (speck.lattice(x / scale, y / scale) > 0.9965f) {
                delta -= 6.0f;
            }
            line[x] = shade(base, delta);
        }
    }
    // Fibres: short, thin, barely visible curves.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (scale != 1)
        painter.scale(scale, scale);
    const Noise place(seed + 202);
    // There is one fibre per 2500 picture pixels: 100 × 100 gives 4, and anything under 2500
    // pixels gives none.
    const int fibres = size.width() * size.height() / 2500;
    for (int i = 0; i < fibres; ++i) {
        // Lattice rows 0 to 5 give fibre i its position, angle, length, bend and shade. They
        // depend only on the seed and i, so both scales draw the same fibres.
        const float x = place.lattice(i, 0) * size.width();
        const float y = place.lattice(i, 1) * size.height();
        // 6.2832 is about 2π, so the angle spans a full turn.
        const float angle = place.lattice(i, 2) * 6.2832f;
        const float length = 4.0f + place.lattice(i, 3) * 9.0f;
        const float bend = (place.lattice(i, 4) - 0.5f) * 4.0f;
        QPainterPath fibre({x, y});
        const QPointF end(x + std::cos(angle) * length, y + std::sin(angle) * length);
        const QPointF mid((x + end.x()) / 2 + bend, (y + end.y()) / 2 - bend);
        fibre.quadTo(mid, end);
        const bool light = place.lattice(i, 5) > 0.5f;
        painter.setPen(QPen(light ? QColor(255, 255, 250, 40) : QColor(120, 100, 70, 22), 0.6));
        painter.drawPath(fibre);
    }
    return image;
}

QImage Textures::leather(QSize size, QColor base, std::uint32_t seed, int scale) {
    QImage image(size * scale, QImage::Format_RGB32);
    const Noise tone(seed);
    const Noise grain(seed + 7);
    const Noise crease(seed + 13);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const float fy = at(y, scale);
        for (int x = 0; x < image.width(); ++x) {
            const float fx = at(x, scale);
            float delta = (tone.fractal(fx / 110.0f, fy / 110.0f, 4) - 0.5f) * 16.0f;
            // Embossed pebbles: the slope of fine noise towards the light gives raised grains.
            const float gx = fx / 2.6f;
            const float gy = fy / 2.6f;
            // The difference between the noise here and at a point shifted diagonally acts as a
            // slope, so one side of each grain lightens and the other darkens.
            const float slope = grain.smooth(gx, gy) - grain.smooth(gx + 0.45f, gy + 0.45f);
            delta += slope * 14.0f;
            const float warp = tone.smooth(fx / 60.0f, fy / 60.0f) * 3.0f;
            const float ridge =
                1.0f - std::fabs(2.0f * crease.smooth(fx / 55.0f + warp, fy / 32.0f) - 1.0f);
            if (ridge > 0.965f) {
                // The darkening ramps from 0 at 0.965 to 5 at a ridge of 1, so 0.9825 darkens by
                // 2.5.
                delta -= (ridge - 0.965f) / 0.035f * 5.0f;
            }
            line[x] = shade(base, delta);
        }
    }
    return image;
}

QImage Textures::elastic(QSize size, QColor base, std::uint32_t seed, int scale) {
    QImage image(size * scale, QImage::Format_RGB32);
    const Noise thread(seed);
    for (int dy = 0; dy < image.height(); ++dy) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(dy));
        // The weave keeps its size in the picture: each thread is `scale` pixels wide.
        const int y = dy / scale;
        // Rows repeat in threes, giving dark (-7), light (+4), then plain.
        const float rib = (y % 3 == 0) ? -7.0f : (y % 3 == 1 ? 4.0f : 0.0f);
        for (int dx = 0; dx < image.width(); ++dx) {
            const int x = dx / scale;
            // Every fourth column is darkened by 3, which gives the faint vertical thread.
            const float strand = (x % 4 == 0) ? -3.0f : 0.0f;
            // Halving x keeps each fleck constant over two thread columns.
            const float fleck = (thread.lattice(x / 2, y) - 0.5f) * 4.0f;
            line[dx] = shade(base, rib + strand + fleck);
        }
    }
    return image;
}

}  // namespace ledgerleaf
