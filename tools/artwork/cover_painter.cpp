/*
 * Paints a leather notebook cover into a QImage that is kWidth by kHeight logical pixels times
 * scale. It draws, in order, the page block behind, the board with shadow, leather and lighting,
 * the hinge groove, stitching, a foil emblem and title, a bottom rule, an elastic band and finally
 * the spiral wire. Each step paints over the ones before it, so the band lies over the stitching
 * and the spiral lies on top of everything. The painter is scaled once, so every helper works in
 * logical coordinates, and the textures get the scale through Textures::scaleOf.
 */
#include "tools/artwork/cover_painter.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "tools/artwork/soft_shadow.h"
#include "tools/artwork/textures.h"

namespace ledgerleaf {

namespace {

// The board covers x 0 to 376 and y 0 to 495. The page block reaches x 378 and y 499, so a sliver
// of pages shows on the right and at the bottom.
constexpr QRectF kBoard(0, 0, 376, 495);  // the front board; page edges show beyond it
constexpr qreal kSpine = 36;              // the hinge groove, right of the spiral
constexpr qreal kBandLeft = 330;          // the elastic band
constexpr qreal kBandWidth = 16;
const QColor kLeather(82, 50, 33);

// Rounds every corner by 7; the union below then squares the two left corners again.
QPainterPath boardShape() {
    QPainterPath path;
    path.addRoundedRect(kBoard, 7, 7);
    // Square corners along the spine, where the board meets the binding.
    path = path.united([] {
        QPainterPath spine;
        spine.addRect(0, 0, 20, kBoard.height());
        return spine;
    }());
    return path;
}

// Foil text or emblem pressed into the leather: a dark lip above, a light lip below, gold inside.
void paintFoil(QPainter& p, const QPainterPath& shape) {
    // The dark copy sits 1 px higher and the light copy 1.2 px lower, so only their edges show
    // around the gold, which is drawn last.
    p.fillPath(shape.translated(0, -1), QColor(20, 10, 4, 150));
    p.fillPath(shape.translated(0, 1.2), QColor(255, 225, 180, 45));
    const QRectF box = shape.boundingRect();
    // The gradient spans the shape's own box, so every foil shape is bright at its top and bottom
    // and darker across its middle.
    QLinearGradient gold(0, box.top(), 0, box.bottom());
    gold.setColorAt(0.0, QColor(238, 206, 134));
    gold.setColorAt(0.45, QColor(190, 146, 72));
    gold.setColorAt(0.55, QColor(172, 128, 58));
    gold.setColorAt(1.0, QColor(222, 184, 108));
    p.fillPath(shape, gold);
}

void paintPages(QPainter& p) {
    // An RGB32 image starts with undefined pixels, so the whole canvas is filled before anything
    // else.
    p.fillRect(0, 0, CoverPainter::kWidth, CoverPainter::kHeight, QColor(22, 15, 11));
    // The page block shows a few pixels beyond the board's free edges.
    const QRectF block(12, 3, 366, 496);
    QPainterPath pages;
    pages.addRoundedRect(block, 5, 5);
    p.fillPath(pages, QColor(226, 216, 194));
    p.setPen(QPen(QColor(160, 146, 120, 160), 0.7));
    // Draws lines at x 377.5 and 378.5 and at y 496.5, 497.5 and 498.5. The half-pixel offsets
    // centre the thin strokes on pixel columns and rows, marking separate pages in the strip
    // beyond the board.
    for (qreal x = 377.5; x < 379.5; x += 1.0) {
        p.drawLine(QPointF(x, 10), QPointF(x, 490));
    }
    for (qreal y = 496.5; y < 499.5; y += 1.0) {
        p.drawLine(QPointF(24, y), QPointF(370, y));
    }
}

void paintBoard(QPainter& p) {
    const QPainterPath board = boardShape();
    // The shadow is painted before the board fill, so the board covers all of it except the part
    // pushed out by the offset.
    SoftShadow::paint(p, board, QPointF(1.5, 1.5), 4, QColor(0, 0, 0, 170));
    const int scale = Textures::scaleOf(p);
    p.fillPath(board,
               Textures::brush(Textures::leather({CoverPainter::kWidth, CoverPainter::kHeight},
                                                 kLeather, 31, scale),
                               scale));
    // The light is centred at (200, 190) with radius 330: a warm tint at the centre, clear by 55
    // percent, and darkening toward the rim, so the corners fall into shade.
    QRadialGradient light(QPointF(200, 190), 330);
    light.setColorAt(0.0, QColor(255, 225, 190, 26));
    light.setColorAt(0.55, QColor(0, 0, 0, 0));
    light.setColorAt(1.0, QColor(0, 0, 0, 110));
    p.fillPath(board, light);
    // The lower strip, where the password prompt appears, sits in the shade.
    QLinearGradient shade(0, 440, 0, kBoard.bottom());
    shade.setColorAt(0.0, QColor(0, 0, 0, 0));
    shade.setColorAt(0.3, QColor(0, 0, 0, 70));
    shade.setColorAt(1.0, QColor(0, 0, 0, 120));
    p.fillPath(board, shade);
    // A rounded, slightly lighter edge where the leather folds over the board.
    p.strokePath(board, QPen(QColor(255, 220, 180, 40), 1.2));
    p.strokePath(board, QPen(QColor(20, 10, 5, 200), 0.8));
}

void paintHinge(QPainter& p) {
    // A 12 px band centred on the spine, from x 30 to 42: dark just left of centre and a faint
    // highlight just right of it.
    QLinearGradient groove(kSpine - 6, 0, kSpine + 6, 0);
    groove.setColorAt(0.0, QColor(0, 0, 0, 0));
    groove.setColorAt(0.45, QColor(0, 0, 0, 110));
    groove.setColorAt(0.6, QColor(255, 220, 180, 40));
    groove.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.fillRect(QRectF(kSpine - 6, 1, 12, kBoard.height() - 2), groove);
}

void paintStitching(QPainter& p) {
    // Traced: x 45.5, y 11.5, width 376 − 36 − 21 = 319, height 472. The half-pixel origin keeps
    // the 1 px strokes sharp.
    const QRectF seam(kSpine + 9.5, 11.5, kBoard.right() - kSpine - 21, kBoard.height() - 23);
    p.setBrush(Qt::NoBrush);
    QPen hole(QColor(15, 8, 4, 140), 1.7);
    hole.setDashPattern({3.0, 2.4});
    p.setPen(hole);
    // The darker dashed line is drawn first, offset by 0.4 and 0.7, so it shows as holes under the
    // thread. Qt dash lengths are multiples of the pen width, so 1.7 and 1.2 wide pens give
    // different stitch lengths.
    p.drawRoundedRect(seam.translated(0.4, 0.7), 5, 5);
    QPen thread(QColor(196, 152, 96, 170), 1.2);
    thread.setDashPattern({3.2, 2.2});
    p.setPen(thread);
    p.drawRoundedRect(seam, 5, 5);
}

// The spiral: wire loops coming out of holes near the left edge and wrapping round the spine.
void paintSpiral(QPainter& p) {
    // y runs 16, 30, and so on up to 478: 34 loops, one every 14 px.
    for (int y = 16; y < 486; y += 14) {
        const QRectF hole(14.5, y - 3, 5, 6.5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 220, 180, 40));
        // A faint highlight 0.9 px below each hole gives it a lower lip before the dark hole is
        // filled on top.
        p.drawRoundedRect(hole.translated(0, 0.9), 2, 2);
        p.setBrush(QColor(14, 9, 6));
        p.drawRoundedRect(hole, 2, 2);
        QPainterPath wire(QPointF(17, y));
        // The wire leaves the hole centre at x 17 and curves up and left to x −2, beyond the
        // image's left edge, so the loop looks as if it wraps behind the board.
        wire.cubicTo(QPointF(12, y - 7), QPointF(2, y - 7), QPointF(-2, y - 2));
        QPainterPath shadow = wire.translated(2, 3);
        p.setBrush(Qt::NoBrush);
        // The shadow copy, offset by 2 and 3, is stroked before the wire so the wire covers it.
        p.setPen(QPen(QColor(0, 0, 0, 90), 3.4, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(shadow);
        p.setPen(QPen(QColor(50, 51, 56), 3.6, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(wire);
        // The 2.4-wide metal gradient over the 3.6-wide dark base leaves 0.6 px of dark edge on
        // each side. It is brightest at 45 percent of the way from the hole.
        QLinearGradient metal(17, 0, -2, 0);
        metal.setColorAt(0.0, QColor(100, 101, 108));
        metal.setColorAt(0.45, QColor(232, 233, 237));
        metal.setColorAt(1.0, QColor(120, 121, 128));
        p.setPen(QPen(QBrush(metal), 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(wire);
    }
}

void paintTitle(QPainter& p) {
    // A debossed plate holding the name.
    const QRectF plate(70, 150, 240, 86);
    QPainterPath plateShape;
    plateShape.addRoundedRect(plate, 6, 6);
    p.fillPath(plateShape, QColor(0, 0, 0, 38));
    p.strokePath(plateShape.translated(0, 1.2), QPen(QColor(255, 225, 185, 50), 1.0));
    p.strokePath(plateShape, QPen(QColor(15, 8, 4, 150), 1.0));
    QPainterPath rule;
    rule.addRoundedRect(plate.adjusted(6, 6, -6, -6), 3, 3);
    p.strokePath(rule, QPen(QColor(200, 160, 90, 150), 0.8));

    QFont serif(QStringLiteral("DejaVu Serif"));
    serif.setPixelSize(32);
    serif.setWeight(QFont::DemiBold);
    serif.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    QPainterPath name;
    // addText places the text at the origin; the translate then moves its outline box to the plate
    // centre, 4 px higher.
    name.addText(0, 0, serif, QStringLiteral("Ledgerleaf"));
    const QRectF nameBox = name.boundingRect();
    name.translate(plate.center().x() - nameBox.center().x(),
                   plate.center().y() - nameBox.center().y() - 4);
    paintFoil(p, name);

    QFont small(QStringLiteral("DejaVu Serif"));
    small.setPixelSize(11);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 4.0);
    QPainterPath subtitle;
    subtitle.addText(0, 0, small, QStringLiteral("DIARY"));
    const QRectF subBox = subtitle.boundingRect();
    // Centres the subtitle 20 px above the plate's bottom edge, that is around y 216, and 2 px
    // right of the plate centre.
    subtitle.translate(plate.center().x() - subBox.center().x() + 2,
                       plate.bottom() - 20 - subBox.center().y());
    paintFoil(p, subtitle);
}

// A leaf in a ring: the mark above the title.
void paintEmblem(QPainter& p) {
    // The outer ring radius is 24 and the inner is 22.2, so subtracting leaves a ring 1.8 px wide.
    const QPointF c(190, 108);
    QPainterPath ring;
    ring.addEllipse(c, 24, 24);
    QPainterPath inner;
    inner.addEllipse(c, 22.2, 22.2);
    ring = ring.subtracted(inner);
    // The outline starts at the stem point (−10, 14) from the centre, sweeps round to the tip at
    // (12, −15) and closes back at the stem.
    QPainterPath leaf(c + QPointF(-10, 14));
    leaf.cubicTo(c + QPointF(-16, -2), c + QPointF(-2, -14), c + QPointF(12, -15));
    leaf.cubicTo(c + QPointF(13, 0), c + QPointF(2, 12), c + QPointF(-10, 14));
    QPainterPath vein(c + QPointF(-13, 18));
    vein.lineTo(c + QPointF(-10, 14));
    vein.quadTo(c + QPointF(-1, 1), c + QPointF(9, -11));
    // For each t the loop adds two short side veins from a point that climbs 1.2 px for every unit
    // t moves right, so they follow the slant of the midrib.
    for (qreal t : {-6.0, -1.0, 4.0}) {
        vein.moveTo(c + QPointF(t - 1.2, 3.5 - t * 1.2));
        vein.lineTo(c + QPointF(t + 5.5, 3.0 - t * 1.2));
        vein.moveTo(c + QPointF(t - 1.2, 3.5 - t * 1.2));
        vein.lineTo(c + QPointF(t - 2.0, -3.5 - t * 1.2));
    }
    QPainterPathStroker stroker;
    stroker.setWidth(1.1);
    stroker.setCapStyle(Qt::RoundCap);
    // The veins are stroked to a 1.1-wide outline and cut out of the leaf, so they show as gaps in
    // the foil.
    const QPainterPath veins = stroker.createStroke(vein);
    paintFoil(p, ring.united(leaf.subtracted(veins)));
}

void paintBand(QPainter& p) {
    // The band spans x 330 to 346 over the full image height, not only the board's height.
    const QRectF band(kBandLeft, 0, kBandWidth, CoverPainter::kHeight);
    QPainterPath bandShape;
    bandShape.addRect(band);
    // The shadow falls 2.5 px to the right and is painted before the band texture, which covers it
    // on the left.
    SoftShadow::paint(p, bandShape, QPointF(2.5, 0), 5, QColor(0, 0, 0, 160));
    Textures::draw(p, band.topLeft(),
                   Textures::elastic({static_cast<int>(kBandWidth), CoverPainter::kHeight},
                                     QColor(38, 30, 27), 41, Textures::scaleOf(p)));
    // The left-to-right shading makes the flat strip look round: dark at its left edge, a faint
    // sheen near a third, and darkest at its right edge.
    QLinearGradient round(band.left(), 0, band.right(), 0);
    round.setColorAt(0.0, QColor(0, 0, 0, 90));
    round.setColorAt(0.35, QColor(255, 255, 255, 22));
    round.setColorAt(0.7, QColor(0, 0, 0, 0));
    round.setColorAt(1.0, QColor(0, 0, 0, 110));
    p.fillRect(band, round);
    // The band is a little wider than the gap it bridges: where it leaves the board it dips.
    QLinearGradient ends(0, 0, 0, CoverPainter::kHeight);
    ends.setColorAt(0.0, QColor(0, 0, 0, 120));
    ends.setColorAt(0.03, QColor(0, 0, 0, 0));
    ends.setColorAt(0.97, QColor(0, 0, 0, 0));
    ends.setColorAt(1.0, QColor(0, 0, 0, 120));
    p.fillRect(band, ends);
}

void paintBottomRule(QPainter& p) {
    p.setPen(QPen(QColor(15, 8, 4, 150), 1));
    p.drawLine(QPointF(kSpine + 16, 453.5), QPointF(kBandLeft - 12, 453.5));
    p.setPen(QPen(QColor(255, 225, 185, 36), 1));
    p.drawLine(QPointF(kSpine + 16, 454.5), QPointF(kBandLeft - 12, 454.5));
}

}  // namespace

QImage CoverPainter::paint(int scale) {
    // scale multiplies only the pixel size; p.scale below maps logical coordinates, so the helpers
    // never see it.
    QImage image(kWidth * scale, kHeight * scale, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (scale != 1)
        p.scale(scale, scale);
    paintPages(p);
    paintBoard(p);
    paintHinge(p);
    paintStitching(p);
    paintEmblem(p);
    paintTitle(p);
    paintBottomRule(p);
    paintBand(p);
    paintSpiral(p);
    // The painter ends before the return, so painting is finished when the image is handed back,
    // since p would otherwise outlive that copy.
    p.end();
    return image;
}

}  // namespace ledgerleaf
