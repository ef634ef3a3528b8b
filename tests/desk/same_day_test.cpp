// "那年今日": the day menu of the calendar, the window listing other years' entries and loading
// a row's day.
#include <QContextMenuEvent>
#include <QMenu>
#include <QTreeWidget>

#include "desk/same_day_actions.h"
#include "desk/same_day_window.h"
#include "desk_test_base.h"

namespace ledgerleaf {
namespace {

using test::settle;

class SameDayTest : public test::DeskTestBase {
  protected:
    // The rows of the open window, a group heading as "# title", a row as its three columns.
    QStringList windowRows() const {
        QStringList out;
        SameDayWindow* window = desk->sameDay().window();
        if (!window)
            return out;
        QTreeWidget* tree = window->rows();
        for (int g = 0; g < tree->topLevelItemCount(); ++g) {
            QTreeWidgetItem* head = tree->topLevelItem(g);
            out << QStringLiteral("# ") + head->text(0);
            for (int r = 0; r < head->childCount(); ++r) {
                QTreeWidgetItem* row = head->child(r);
                out << QStringList{row->text(0), row->text(1), row->text(2)}.join(u'|');
            }
        }
        return out;
    }
    QTreeWidgetItem* rowAt(int group, int row) const {
        return desk->sameDay().window()->rows()->topLevelItem(group)->child(row);
    }
};

TEST_F(SameDayTest, RightClickMenuOpensTheWindowWithBothGroups) {
    // 2011-04-10 (today of the fixture) is 三月初八 of 辛卯.
    addDay(day(2010, 4, 10), "去年今日\n第二行", test::pictureBytes("BMP"), "bmp");
    addDay(day(2009, 4, 10), "", test::pictureBytes("BMP"), "bmp");
    addDay(day(2010, 4, 21), "去年的三月初八");
    addDay(day(2008, 4, 13), "又一个三月初八");
    addDay(day(2007, 4, 10), "");  // an empty record is no entry
    addDay(day(2011, 4, 10), "今天");
    openDesk();

    const QPoint cell = calendar()->dayRect(QDate(2011, 4, 10)).center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, cell, calendar()->mapToGlobal(cell));
    QApplication::sendEvent(calendar(), &click);
    settle();
    QMenu* menu = desk->sameDay().menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("那年今日…"));
    menu->actions()[0]->trigger();
    settle();

    ASSERT_NE(desk->sameDay().window(), nullptr);
    EXPECT_EQ(desk->sameDay().window()->windowTitle(), QStringLiteral("那年今日"));
    EXPECT_EQ(windowRows(),
              QStringList({QStringLiteral("# 公历同日：4月10日"),
                           QStringLiteral("2010年4月10日|庚寅年二月廿六|去年今日 第二行 (有图片)"),
                           QStringLiteral("2009年4月10日|己丑年三月十五|(有图片)"),
                           QStringLiteral("# 农历同日：三月初八"),
                           QStringLiteral("2010年4月21日|庚寅年三月初八|去年的三月初八"),
                           QStringLiteral("2008年4月13日|戊子年三月初八|又一个三月初八")}));
    // Opening the window changed nothing on the desk.
    EXPECT_EQ(calendar()->selectedDate(), QDate(2011, 4, 10));
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("今天"));
}

TEST_F(SameDayTest, AMissingThirtiethIsShownAndARowChosenLoadsItsDay) {
    addDay(day(2025, 1, 28), "腊月廿九的除夕");
    addDay(day(2023, 1, 21), "腊月三十的除夕", test::pictureBytes("BMP"), "bmp");
    openDesk();
    desk->sameDay().openWindow(QDate(2024, 2, 9));  // 癸卯年腊月三十
    settle();
    EXPECT_EQ(
        windowRows(),
        QStringList({QStringLiteral("# 公历同日：2月9日"), QStringLiteral("（没有记录）||"),
                     QStringLiteral("# 农历同日：腊月三十"),
                     QStringLiteral("2025年1月28日|甲辰年腊月廿九（当月无三十）|腊月廿九的除夕"),
                     QStringLiteral("2023年1月21日|壬寅年腊月三十|腊月三十的除夕 (有图片)")}));

    // Enter on the current row (the first entry) loads it as a calendar click does.
    QTreeWidget* tree = desk->sameDay().window()->rows();
    tree->setCurrentItem(rowAt(1, 1));
    QTest::keyClick(tree, Qt::Key_Return);
    settle();
    EXPECT_EQ(calendar()->selectedDate(), QDate(2023, 1, 21));
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("腊月三十的除夕"));
    EXPECT_TRUE(desk->panelOpen());
    EXPECT_TRUE(!desk->sameDay().window() || !desk->sameDay().window()->isVisible());
    EXPECT_EQ(monthList()->count(), 1);  // the month list follows, as after a click

    // A double-click on a row does the same.
    desk->sameDay().openWindow(QDate(2024, 2, 9));
    settle();
    tree = desk->sameDay().window()->rows();
    const QRect rect = tree->visualItemRect(rowAt(1, 0));
    // As the window system delivers it: press, release, double-click, release.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
    const QPoint at = rect.center();
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, tree->viewport()->mapToGlobal(at),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &twice);
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, at);
    settle();
    EXPECT_EQ(calendar()->selectedDate(), QDate(2025, 1, 28));
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("腊月廿九的除夕"));
}

// The widest dates (two-digit month and day) and a lunar date with its note show whole.
TEST_F(SameDayTest, DateAndLunarColumnsShowTheirWholeTexts) {
    addDay(day(2025, 12, 20), "冬至前");
    addDay(day(2024, 12, 30), "月末");
    openDesk();
    desk->sameDay().openWindow(QDate(2026, 12, 20));
    settle();
    QTreeWidget* tree = desk->sameDay().window()->rows();
    int checked = 0;
    for (int g = 0; g < tree->topLevelItemCount(); ++g) {
        for (int r = 0; r < tree->topLevelItem(g)->childCount(); ++r) {
            QTreeWidgetItem* row = tree->topLevelItem(g)->child(r);
            for (int column : {0, 1}) {
                const QModelIndex cell =
                    tree->model()->index(r, column, tree->model()->index(g, 0));
                if (row->text(column).isEmpty())
                    continue;
                EXPECT_GE(tree->visualRect(cell).width(), tree->sizeHintForIndex(cell).width())
                    << row->text(column).toStdString();
                ++checked;
            }
        }
    }
    EXPECT_GE(checked, 2);
    EXPECT_GE(tree->columnWidth(0),
              tree->fontMetrics().horizontalAdvance(QStringLiteral("2025年12月20日")));
}

}  // namespace
}  // namespace ledgerleaf
