// The alignment timer keeps the frameless desk docked to the top and left screen edges and
// inside the right edge.
#include <gmock/gmock.h>

#include <QTimer>

#include "desk/desk_placement.h"
#include "desk_test_base.h"

namespace ledgerleaf {
namespace {

struct AlignCase {
    const char* what;
    int screenWidth;
    int width;  // 940 closed, 1240 open
    QPoint from;
    QPoint to;
};

class DeskOnScreen : public test::DeskTestBase {
  protected:
    void openDeskOnScreen(int width) {
        screenWidth = width;
        desk = std::make_unique<DeskWindow>(DeskServices{program.db, program.dialogs, program.clock,
                                                         program.exit, program.dir.path(), 0,
                                                         [this] { return screenWidth; }});
        desk->show();
        test::settle();
    }
    int screenWidth = 1920;
};

class PlacementTest : public DeskOnScreen, public ::testing::WithParamInterface<AlignCase> {};

// Counts the events of one type that reach a widget.
class EventCounter : public QObject {
  public:
    EventCounter(QWidget& widget, QEvent::Type type, int& count) : type_(type), count_(count) {
        widget.installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type_)
            ++count_;
        return false;
    }

  private:
    QEvent::Type type_;
    int& count_;
};

void PrintTo(const AlignCase& c, std::ostream* out) {
    *out << c.what;
}

TEST_P(PlacementTest, OneTickDocksTheDesk) {
    const AlignCase& c = GetParam();
    openDeskOnScreen(c.screenWidth);
    desk->set_panel_width(c.width);
    desk->move(c.from);
    desk->placement().align_desk();
    EXPECT_EQ(desk->pos(), c.to);
}

const AlignCase kAlignCases[] = {
    {"top 49 snaps to 0", 1920, 940, {300, 49}, {300, 0}},
    {"top 50 stays", 1920, 940, {300, 50}, {300, 50}},
    {"left 49 snaps to 0", 1920, 940, {49, 300}, {0, 300}},
    {"left 50 stays", 1920, 940, {50, 300}, {50, 300}},
    {"above and left of the screen", 1920, 940, {-200, -30}, {0, 0}},
    {"past the right edge", 1920, 940, {1500, 300}, {980, 300}},
    {"right edge exactly on the screen's edge stays", 1920, 940, {980, 300}, {980, 300}},
    {"panel opened near the right edge", 1920, 1240, {900, 300}, {680, 300}},
    {"bottom edge is never corrected", 1920, 940, {300, 5000}, {300, 5000}},
    {"screen narrower than the window", 800, 940, {100, 100}, {-140, 100}},
    {"on a screen to the right of the primary one", 1920, 940, {2500, 100}, {980, 100}},
};

INSTANTIATE_TEST_SUITE_P(Ticks, PlacementTest, ::testing::ValuesIn(kAlignCases));

// Laptop screens at their display scale: the desk works in the screen's logical pixels
// (1366 pixels at 125 % are 1093 of them). Each tick moves the window at most once, straight to
// where the rules put it, and a window already there is not moved at all.
struct ScaledScreenCase {
    const char* what;
    int screenPixels;  // the screen's width in its own pixels
    double scale;      // the display scale
    int width;         // 940 closed, 1240 open
    QPoint from;
    QPoint afterOneTick;
    QPoint afterTwoTicks;
};

void PrintTo(const ScaledScreenCase& c, std::ostream* out) {
    *out << c.what;
}

class ScaledScreenTest : public DeskOnScreen,
                         public ::testing::WithParamInterface<ScaledScreenCase> {
  protected:
    // Moves the window has made since the last call.
    int movesSince() {
        test::settle();
        const int seen = moves;
        moves = 0;
        return seen;
    }
    int moves = 0;
};

TEST_P(ScaledScreenTest, EveryTickMovesTheDeskAtMostOnceToItsPlace) {
    const ScaledScreenCase& c = GetParam();
    openDeskOnScreen(qRound(c.screenPixels / c.scale));
    desk->set_panel_width(c.width);
    desk->move(c.from);
    test::settle();
    ASSERT_EQ(desk->pos(), c.from);
    EventCounter counter(*desk, QEvent::Move, moves);
    movesSince();

    desk->placement().align_desk();
    EXPECT_EQ(desk->pos(), c.afterOneTick);
    EXPECT_EQ(movesSince(), c.from == c.afterOneTick ? 0 : 1);

    desk->placement().align_desk();
    EXPECT_EQ(desk->pos(), c.afterTwoTicks);
    EXPECT_EQ(movesSince(), c.afterOneTick == c.afterTwoTicks ? 0 : 1);

    // Once there, the window stays put.
    desk->placement().align_desk();
    EXPECT_EQ(desk->pos(), c.afterTwoTicks);
    EXPECT_EQ(movesSince(), 0);
}

const ScaledScreenCase kScaledScreenCases[] = {
    {"1366 at 125 %, open desk wider than the screen",
     1366,
     1.25,
     1240,
     {100, 100},
     {-147, 100},
     {-147, 100}},
    {"1366 at 125 %, open desk dropped at the top left",
     1366,
     1.25,
     1240,
     {10, 10},
     {-147, 0},
     {-147, 0}},
    {"1366 at 125 %, closed desk past the right edge",
     1366,
     1.25,
     940,
     {300, 100},
     {153, 100},
     {153, 100}},
    {"1920 at 175 %, open desk wider than the screen",
     1920,
     1.75,
     1240,
     {0, 0},
     {-143, 0},
     {-143, 0}},
    {"1920 at 150 %, pulled back to within 50 of the left, then docked",
     1920,
     1.5,
     1240,
     {200, 20},
     {40, 0},
     {0, 0}},
    {"1280 at 125 %, open desk", 1280, 1.25, 1240, {50, 50}, {-216, 50}, {-216, 50}},
    {"2560 at 200 %, closed desk near the top left", 2560, 2.0, 940, {49, 49}, {0, 0}, {0, 0}},
    {"1366 at 100 %, open desk past the right edge",
     1366,
     1.0,
     1240,
     {200, 300},
     {126, 300},
     {126, 300}},
    {"1920 at 100 %, already docked", 1920, 1.0, 940, {0, 0}, {0, 0}, {0, 0}},
    {"1920 at 150 %, inside the screen", 1920, 1.5, 940, {100, 200}, {100, 200}, {100, 200}},
};

INSTANTIATE_TEST_SUITE_P(Screens, ScaledScreenTest, ::testing::ValuesIn(kScaledScreenCases));

TEST_F(PlacementTest, TheTimerTicksEveryHalfSecondFromTheStart) {
    openDeskOnScreen(1920);
    auto* timer = desk->findChild<QTimer*>(QStringLiteral("窗口对齐时钟"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 500);
    desk->move(300, 20);
    // The next tick comes within half a second; a busy machine may delay it a little.
    EXPECT_TRUE(QTest::qWaitFor([&] { return desk->pos() == QPoint(300, 0); }, 3000));
}

TEST_F(PlacementTest, APressOnThePicturesMovesTheWindowAndNeverReachesThem) {
    openDeskOnScreen(1920);
    desk->move(300, 200);
    QWidget* shelf = child("收起备忘按钮");
    int collapses = 0;
    QObject::connect(desk.get(), &DeskWindow::collapseRequested, [&] { ++collapses; });
    QTest::mousePress(shelf, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(shelf, QPoint(45, 25));
    QTest::mouseRelease(shelf, Qt::LeftButton, {}, QPoint(45, 25));
    EXPECT_EQ(collapses, 0);
    EXPECT_EQ(desk->pos(), QPoint(340, 220));
    QTest::mouseDClick(shelf, Qt::LeftButton);
    EXPECT_EQ(collapses, 1);
}

}  // namespace
}  // namespace ledgerleaf
