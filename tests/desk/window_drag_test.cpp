// Moving the frameless desk with the mouse: only a drag on a handle moves it, a click leaves it
// where it is, and presses on the other controls never move it.
#include <gmock/gmock.h>

#include <QApplication>
#include <QTimer>

#include "desk/help_window.h"
#include "desk_test_base.h"
#include "platform/widgets/colour_picker.h"
#include "platform/widgets/tab_folder.h"

namespace ledgerleaf {
namespace {

const QPoint kStart(300, 200);

class WindowDragTest : public test::DeskTestBase {
  protected:
    void SetUp() override {
        DeskTestBase::SetUp();
        desk = std::make_unique<DeskWindow>(DeskServices{program.db, program.dialogs, program.clock,
                                                         program.exit, program.dir.path(), 0,
                                                         [] { return 1920; }});
        QObject::connect(desk.get(), &DeskWindow::collapseRequested, [this] { ++collapses; });
        desk->show();
        test::settle();
        // Every handle and control within reach: the panel open, the search page shown.
        desk->set_panel_width(DeskWindow::kOpenWidth);
        child<TabFolder>("日历相关功能选择夹")->setCurrentIndex(1);
        child<ColourPicker>("颜色选择器")->setChooser([](const QColor&) { return QColor(); });
        desk->move(kStart);
        test::settle();
    }

    // A press at `at`, moves to each of `path` (relative to `at`) with the button held, and the
    // release at the last point, all on `target` as the mouse would deliver them.
    void drag(QWidget* target, QPoint at, std::initializer_list<QPoint> path) {
        const QPoint pressed = target->mapToGlobal(at);
        QTest::mousePress(target, Qt::LeftButton, {}, at);
        QPoint last = at;
        for (const QPoint& step : path) {
            // The target moves with the window: aim at the same place on the screen.
            last = target->mapFromGlobal(pressed + step);
            QTest::mouseMove(target, last);
        }
        QTest::mouseRelease(target, Qt::LeftButton, {}, last);
        test::settle();
    }

    int collapses = 0;
};

struct Spot {
    const char* name;  // the control the mouse is over
    QPoint at;         // where on it
};

void PrintTo(const Spot& s, std::ostream* out) {
    *out << s.name;
}

// Presses here move the window: its own surface, the pictures and the plain labels.
const Spot kHandles[] = {
    {"界面模板图片框", {470, 300}},
    {"图片框", {150, 200}},
    {"说明按钮", {10, 10}},
    {"未锁图片框", {12, 12}},
    {"收起备忘按钮", {12, 12}},
    {"背景色标签", {30, 9}},
    {"标签1", {1, 9}},
    {"搜索提示标签", {50, 12}},
};

// Presses here reach a control and never move the window.
const Spot kControls[] = {
    {"颜色选择器", {20, 9}},
    // A blank part of the search page, right of the result list.
    {"页_搜索功能", {330, 70}},
    // The empty strip beside the tab headers.
    {"页_搜索功能", {300, 10}},
    // The calendar's page, right of the list folder.
    {"页_日历", {370, 300}},
    // The editor's page, below the editor.
    {"页_日志备忘", {200, 475}},
};

class HandleTest : public WindowDragTest, public ::testing::WithParamInterface<Spot> {};

TEST_P(HandleTest, AClickLeavesTheWindowWhereItWasAndADragMovesItByTheDrag) {
    const Spot& s = GetParam();
    QWidget* handle = child(s.name);
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(handle->isVisible());

    drag(handle, s.at, {});
    EXPECT_EQ(desk->pos(), kStart) << "a click";
    // The mouse moves on with the button up: nothing follows it.
    QTest::mouseMove(handle, s.at + QPoint(60, 40));
    test::settle();
    EXPECT_EQ(desk->pos(), kStart) << "after the click";

    // A tremble of the hand within the drag distance is still a click.
    const int distance = QApplication::startDragDistance();
    drag(handle, s.at, {QPoint(distance - 1, 0)});
    EXPECT_EQ(desk->pos(), kStart) << "a press that hardly moved";

    drag(handle, s.at, {QPoint(distance - 1, 0), QPoint(45, -20), QPoint(70, 30)});
    EXPECT_EQ(desk->pos(), kStart + QPoint(70, 30)) << "a drag";
    EXPECT_EQ(collapses, 0);
}

INSTANTIATE_TEST_SUITE_P(Handles, HandleTest, ::testing::ValuesIn(kHandles));

class ControlPressTest : public WindowDragTest, public ::testing::WithParamInterface<Spot> {};

TEST_P(ControlPressTest, APressAndDragNeverMovesTheWindow) {
    const Spot& s = GetParam();
    QWidget* control = child(s.name);
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->isVisible());
    ASSERT_EQ(control->childAt(s.at), nullptr) << "the spot is covered by another control";
    drag(control, s.at, {QPoint(30, 0), QPoint(80, 40)});
    EXPECT_EQ(desk->pos(), kStart);
}

INSTANTIATE_TEST_SUITE_P(Controls, ControlPressTest, ::testing::ValuesIn(kControls));

TEST_F(WindowDragTest, ADoubleClickOnTheShelfCollapsesAndMovesNothing) {
    QWidget* shelf = child("收起备忘按钮");
    QTest::mousePress(shelf, Qt::LeftButton);
    QTest::mouseRelease(shelf, Qt::LeftButton);
    EXPECT_EQ(collapses, 0);
    QTest::mouseDClick(shelf, Qt::LeftButton);
    QTest::mouseRelease(shelf, Qt::LeftButton);
    test::settle();
    EXPECT_EQ(collapses, 1);
    QTest::mouseMove(shelf, QPoint(50, 50));
    test::settle();
    EXPECT_EQ(desk->pos(), kStart);
}

TEST_F(WindowDragTest, ADoubleClickOnTheScrollOpensTheHelpAndMovesNothing) {
    QWidget* scroll = child("说明按钮");
    bool helpShown = false;
    QTimer::singleShot(0, [&] {
        if (auto* help = qobject_cast<HelpWindow*>(QApplication::activeModalWidget())) {
            helpShown = true;
            help->close();
        }
    });
    QTest::mousePress(scroll, Qt::LeftButton);
    QTest::mouseRelease(scroll, Qt::LeftButton);
    QTest::mouseDClick(scroll, Qt::LeftButton);
    QTest::mouseRelease(scroll, Qt::LeftButton);
    test::settle();
    EXPECT_TRUE(helpShown);
    EXPECT_EQ(desk->pos(), kStart);
}

}  // namespace
}  // namespace ledgerleaf
