// Frame lines at 125 % and 150 %: every side of a framed control stays visible on the screen's
// pixels, wherever the control sits (its edges fall on different fractions of a pixel).
#include <gtest/gtest.h>

#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <functional>
#include <memory>

#include "platform/widgets/colour_picker.h"
#include "platform/widgets/picture_box.h"
#include "platform/widgets/sorted_list_box.h"

namespace ledgerleaf {
namespace {

struct FramedControl {
    const char* what;
    QSize size;
    std::function<QWidget*(QWidget* parent)> make;
};

// True when some line of pixels along one side, within `depth` pixels of the edge, is frame
// coloured (darker than the white paper and the light ground around) along at least 90 % of
// its length (the corners left out).
bool sideIsWhole(const QImage& shot, const QRect& r, int side, int depth) {
    for (int d = 0; d < depth; ++d) {
        int dark = 0;
        int length = 0;
        const bool vertical = side == 0 || side == 2;
        const int from = (vertical ? r.top() : r.left()) + depth;
        const int to = (vertical ? r.bottom() : r.right()) - depth;
        for (int i = from; i <= to; ++i, ++length) {
            const QPoint at = side == 0   ? QPoint(r.left() + d, i)
                              : side == 1 ? QPoint(i, r.top() + d)
                              : side == 2 ? QPoint(r.right() - d, i)
                                          : QPoint(i, r.bottom() - d);
            dark += qGray(shot.pixel(at)) < 235;
        }
        if (length > 0 && dark * 10 >= length * 9)
            return true;
    }
    return false;
}

class WholeFramesTest : public ::testing::TestWithParam<qreal> {};

TEST_P(WholeFramesTest, EverySideOfEveryFrameIsDrawn) {
    const qreal scale = GetParam();
    const FramedControl controls[] = {
        {"list", {291, 123}, [](QWidget* p) { return new SortedListBox(p); }},
        {"picture box",
         {300, 490},
         [](QWidget* p) {
             auto* box = new PictureBox(p);
             QPalette pal = box->palette();
             pal.setColor(QPalette::Window, Qt::white);
             box->setPalette(pal);
             return box;
         }},
        {"colour swatch", {40, 18}, [](QWidget* p) { return new ColourPicker(p); }},
    };
    for (const FramedControl& c : controls) {
        for (int offset = 0; offset < 4; ++offset) {
            SCOPED_TRACE(testing::Message() << c.what << " at offset " << offset);
            QWidget window;
            window.resize(c.size + QSize(20, 20));
            QPalette pal = window.palette();
            pal.setColor(QPalette::Window, QColor(250, 245, 230));
            window.setPalette(pal);
            window.setAutoFillBackground(true);
            QWidget* control = c.make(&window);
            control->setGeometry(QRect(QPoint(5 + offset, 3 + offset), c.size));

            QImage shot(window.size() * scale, QImage::Format_RGB32);
            shot.setDevicePixelRatio(scale);
            shot.fill(Qt::white);
            {
                QPainter p(&shot);
                window.render(&p);
            }
            const QRectF device(QPointF(control->pos()) * scale, QSizeF(control->size()) * scale);
            const QRect inside(QPoint(qCeil(device.left()), qCeil(device.top())),
                               QPoint(qFloor(device.right()) - 1, qFloor(device.bottom()) - 1));
            const char* sides[] = {"left", "top", "right", "bottom"};
            for (int side = 0; side < 4; ++side)
                EXPECT_TRUE(sideIsWhole(shot, inside, side, 2)) << sides[side];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, WholeFramesTest, ::testing::Values(1.0, 1.25, 1.5, 2.0));

}  // namespace
}  // namespace ledgerleaf
