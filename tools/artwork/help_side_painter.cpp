/*
 * Paints the help side picture with one scaled painter: paintPaper lays leather, the ruled page
 * with its shadow and gutter shading, and spiral rings; paintPen draws the pen in its own rotated
 * frame; paint ends with a dark 1-px border. paintPen saves and restores the painter, so the
 * border is drawn without its rotation.
 */
#include "tools/artwork/help_side_painter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "tools/artwork/soft_shadow.h"
#include "tools/artwork/textures.h"

namespace ledgerleaf {

namespace {

constexpr int kW = HelpSidePainter::kWidth;
constexpr int kH = HelpSidePainter::kHeight;

void paintPaper(QPainter& p) {
    const int scale = Textures::scaleOf(p);
    Textures::draw(p, {0, 0}, Textures::leather({kW, kH}, QColor(68, 43, 29), 53, scale));
    QPainterPath page;
    // The page spans x 20..114 and y 8..330; its shadow falls left, toward the bound edge.
    page.addRoundedRect(QRectF(20, 8, 94, kH - 16), 3, 3);
    SoftShadow::paint(p, page, QPointF(-2, 3), 8, QColor(0, 0, 0, 150));
    p.fillPath(page,
               Textures::brush(Textures::paper({kW, kH}, QColor(246, 239, 221), 59, scale), scale));
    QLinearGradient gutter(20, 0, 40, 0);
    gutter.setColorAt(0.0, QColor(50, 32, 15, 70));
    gutter.setColorAt(1.0, QColor(50, 32, 15, 0));
    p.fillPath(page, gutter);
    // Clipped to the page so the 16 rules (y 40 to 310, every 18 px) and the margin line stop at
    // its rounded corners.
    p.save();
    p.setClipPath(page);
    p.setPen(QPen(QColor(140, 165, 200, 110), 1));
    for (int y = 40; y < kH - 12; y += 18)
        p.drawLine(QPointF(22, y + 0.5), QPointF(114, y + 0.5));
    p.setPen(QPen(QColor(205, 95, 95, 120), 1));
    p.drawLine(QPointF(38.5, 8), QPointF(38.5, kH - 8));
    p.restore();
    p.strokePath(page, QPen(QColor(160, 146, 120, 140), 0.7));
    // Spiral rings along the bound edge.
    for (int y = 18; y < kH - 10; y += 14) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 26, 17));
        p.drawRoundedRect(QRectF(25, y - 3, 4.6, 6.2), 2, 2);
        QPainterPath wire(QPointF(27.3, y));
        wire.cubicTo(QPointF(20, y - 6), QPointF(9, y - 6), QPointF(4, y - 2));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0, 0, 0, 80), 3.2, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(wire.translated(1.5, 2.5));
        p.setPen(QPen(QColor(52, 53, 58), 3.4, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(wire);
        QLinearGradient metal(27, 0, 4, 0);
        metal.setColorAt(0.0, QColor(100, 101, 108));
        metal.setColorAt(0.5, QColor(236, 237, 240));
        metal.setColorAt(1.0, QColor(110, 111, 118));
        p.setPen(QPen(QBrush(metal), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(wire);
    }
}

// A fountain pen, cap posted, lying almost along the page.
void paintPen(QPainter& p) {
    p.save();
    p.translate(78, 170);
    // In the pen's frame the tip is at y 120 and the cap top at -110; rotated 14 degrees and
    // moved, they land near (49, 286) and (105, 63), so the pen slopes down to the left.
    p.rotate(14);
    const qreal half = 118;
    QPainterPath barrel;
    barrel.addRoundedRect(QRectF(-5.5, -half + 26, 11, 176), 5, 5);
    QPainterPath nib(QPointF(-4.4, half - 40));
    nib.lineTo(4.4, half - 40);
    nib.cubicTo(5.5, half - 26, 2.5, half - 8, 0, half + 2);
    nib.cubicTo(-2.5, half - 8, -5.5, half - 26, -4.4, half - 40);
    // Uniting barrel, nib and cap gives the pen one shadow.
    QPainterPath whole = barrel.united(nib);
    whole.addRoundedRect(QRectF(-6.5, -half + 8, 13, 70), 5.5, 5.5);
    SoftShadow::paint(p, whole, QPointF(7, 3), 6, QColor(30, 18, 6, 120));

    QLinearGradient gold(-4.5, 0, 4.5, 0);
    gold.setColorAt(0.0, QColor(170, 124, 48));
    gold.setColorAt(0.4, QColor(248, 220, 140));
    gold.setColorAt(1.0, QColor(150, 106, 36));
    // The nib is filled before the barrel, which hides its part from y 78 to 84.
    p.fillPath(nib, gold);
    p.setPen(QPen(QColor(90, 60, 20), 0.8));
    p.drawLine(QPointF(0, half - 26), QPointF(0, half));
    p.setBrush(QColor(90, 60, 20));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(0, half - 27), 1.1, 1.1);

    QLinearGradient lacquer(-5.5, 0, 5.5, 0);
    lacquer.setColorAt(0.0, QColor(12, 22, 44));
    lacquer.setColorAt(0.3, QColor(70, 92, 140));
    lacquer.setColorAt(0.45, QColor(34, 50, 88));
    lacquer.setColorAt(1.0, QColor(8, 14, 30));
    p.fillPath(barrel, lacquer);
    // Grip section, then the posted cap with its clip and band.
    QPainterPath grip;
    grip.addRoundedRect(QRectF(-4.6, half - 52, 9.2, 14), 3, 3);
    QLinearGradient black(-4.6, 0, 4.6, 0);
    black.setColorAt(0.0, QColor(10, 10, 12));
    black.setColorAt(0.35, QColor(90, 92, 100));
    black.setColorAt(1.0, QColor(8, 8, 10));
    // The grip (y 66..80) and then the cap (y -110..-40) are painted over the barrel's ends.
    p.fillPath(grip, black);
    const QRectF cap(-6.5, -half + 8, 13, 70);
    QPainterPath capShape;
    capShape.addRoundedRect(cap, 5.5, 5.5);
    QLinearGradient capShade(-6.5, 0, 6.5, 0);
    capShade.setColorAt(0.0, QColor(10, 20, 40));
    capShade.setColorAt(0.3, QColor(78, 100, 150));
    capShade.setColorAt(0.45, QColor(36, 54, 94));
    capShade.setColorAt(1.0, QColor(6, 12, 28));
    p.fillPath(capShape, capShade);
    QLinearGradient ring(-6.5, 0, 6.5, 0);
    ring.setColorAt(0.0, QColor(150, 106, 36));
    ring.setColorAt(0.4, QColor(250, 226, 150));
    ring.setColorAt(1.0, QColor(140, 96, 30));
    // The band lies 7 px above the cap's lower end, at y -47..-44; the same gold brush fills the
    // clip.
    p.fillRect(QRectF(-6.5, cap.bottom() - 7, 13, 3), ring);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(-1.6, cap.top() + 4, 3.2, 44), 1.6, 1.6);
    // A translucent copy offset 1.2, 0.6 goes first as the clip's shadow.
    p.fillPath(clip.translated(1.2, 0.6), QColor(0, 0, 0, 90));
    p.fillPath(clip, ring);
    p.restore();
}

}  // namespace

QImage HelpSidePainter::paint(int scale) {
    QImage image(kW * scale, kH * scale, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (scale != 1)
        p.scale(scale, scale);
    paintPaper(p);
    paintPen(p);
    p.setPen(QPen(QColor(24, 14, 8), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, kW - 1, kH - 1));
    p.end();
    return image;
}

}  // namespace ledgerleaf
