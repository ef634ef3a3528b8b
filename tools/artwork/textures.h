#pragma once

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QSize>
#include <cstdint>

namespace ledgerleaf {

// Surface textures, drawn pixel by pixel from seeded noise. Amplitudes are kept small: the
// pictures are compiled into the program and a coarse grain would make them large.
//
// Each texture covers `size` pixels of the picture it is made for and has `scale` times as many
// pixels each way: 2 for the pictures drawn for 200 % screens (Qt's "@2x" files), the same
// surface in finer detail.
class Textures {
  public:
    // Warm writing paper: broad soft mottling, rare darker specks and a few faint fibres.
    static QImage paper(QSize size, QColor base, std::uint32_t seed, int scale = 1);
    // Pebbled leather: slow changes of tone, a fine embossed grain and a few darker creases.
    static QImage leather(QSize size, QColor base, std::uint32_t seed, int scale = 1);
    // Woven elastic: fine horizontal ribs with a faint vertical thread.
    static QImage elastic(QSize size, QColor base, std::uint32_t seed, int scale = 1);

    // The scale a painter draws at: 1, or 2 for an "@2x" picture.
    static int scaleOf(const QPainter& painter);
    // Draws a texture made at the painter's scale with its top left at `at`.
    static void draw(QPainter& painter, QPointF at, const QImage& texture);
    // A brush of a texture made at `scale`, for a painter drawing at that scale.
    static QBrush brush(const QImage& texture, int scale);
};

}  // namespace ledgerleaf
