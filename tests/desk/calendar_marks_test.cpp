// The calendar marks the days that hold an entry and previews them in the day tooltip.
#include <QLabel>

#include "desk_test_base.h"

namespace ledgerleaf {
namespace {

using test::settle;

class CalendarMarksTest : public test::DeskTestBase {
  protected:
    std::pair<bool, bool> marks(QDate date) const {
        const LunarCalendar::DayEntry entry = calendar()->dayEntry(date);
        return {entry.memo, entry.picture};
    }
    // The tooltip lines after the two of the date (date, lunar date).
    QString preview(QDate date) const {
        return calendar()->dayToolTip(date).section(QLatin1Char('\n'), 2);
    }
    using Marks = std::pair<bool, bool>;  // memo, picture
};

TEST_F(CalendarMarksTest, FollowTypingEmptyingPictureDeletionAndClear) {
    addDay(day(2011, 4, 3), "", test::pictureBytes("BMP"), "bmp");
    addDay(day(2011, 4, 5), "旧的一天", test::pictureBytes("BMP"), "bmp");
    addDay(day(2011, 3, 31), "上个月");
    openDesk();
    EXPECT_EQ(marks(QDate(2011, 4, 3)), Marks(false, true));
    EXPECT_EQ(marks(QDate(2011, 4, 5)), Marks(true, true));
    EXPECT_EQ(marks(QDate(2011, 3, 31)), Marks(true, false));  // shown muted on April's page
    EXPECT_EQ(marks(QDate(2011, 4, 10)), Marks(false, false));

    // The first character typed on today's empty day marks it; emptying the memo unmarks it.
    editor()->setFocus();
    test::typeText(editor(), QStringLiteral("a"));
    EXPECT_EQ(marks(QDate(2011, 4, 10)), Marks(true, false));
    QTest::keyClick(editor(), Qt::Key_Backspace);
    settle();  // the save of a key runs once the waiting events are handled
    EXPECT_EQ(marks(QDate(2011, 4, 10)), Marks(false, false));

    // Deleting the picture of a picture-only day leaves it without an entry.
    clickDay(QDate(2011, 4, 3));
    program.dialogs.expectMessage(MessageAnswer::Yes);
    QTest::mousePress(child<QLabel>("删除图片按钮"), Qt::LeftButton);
    settle();
    EXPECT_EQ(marks(QDate(2011, 4, 3)), Marks(false, false));

    // The hidden clear removes every mark.
    program.dialogs.expectMessage(MessageAnswer::Yes);
    program.dialogs.expectMessage();
    QTest::mouseDClick(child<QLabel>("数据库情况状态栏"), Qt::LeftButton);
    settle();
    EXPECT_EQ(program.recordsOnDisk(), 0);
    EXPECT_EQ(marks(QDate(2011, 4, 5)), Marks(false, false));
    EXPECT_EQ(marks(QDate(2011, 3, 31)), Marks(false, false));
}

TEST_F(CalendarMarksTest, TooltipPreviewsTheMemoAndThePicture) {
    // 70 characters on three lines: the preview keeps 60 on one line.
    const QString longMemo = QStringLiteral("早上去公园散步，\r\n樱花开了。") +
                             QString(60, QChar(u'字')) + QStringLiteral("\n完");
    addDay(day(2011, 4, 5), longMemo.toStdString(), test::pictureBytes("BMP"), "bmp");
    addDay(day(2011, 4, 6), "", test::pictureBytes("BMP"), "bmp");
    addDay(day(2011, 4, 7), "短短一句");
    openDesk();
    const QString expected =
        QStringLiteral("早上去公园散步， 樱花开了。") + QString(46, QChar(u'字')) + QChar(0x2026);
    EXPECT_EQ(preview(QDate(2011, 4, 5)), expected + QStringLiteral("\n(有图片)"));
    EXPECT_EQ(preview(QDate(2011, 4, 6)), QStringLiteral("(有图片)"));
    EXPECT_EQ(preview(QDate(2011, 4, 7)), QStringLiteral("短短一句"));
    EXPECT_EQ(preview(QDate(2011, 4, 8)), QString());
    EXPECT_TRUE(
        calendar()->dayToolTip(QDate(2011, 4, 8)).startsWith(QStringLiteral("2011年4月8日")));
    // Reading a preview leaves the desk's day and its record as they were.
    EXPECT_EQ(editor()->toPlainText(), QString());
    test::typeText(editor(), QStringLiteral("今"));
    EXPECT_EQ(program.memoOnDisk(day(2011, 4, 10)), "今");
    EXPECT_EQ(program.memoOnDisk(day(2011, 4, 7)), "短短一句");
}

TEST_F(CalendarMarksTest, HoverStillGivesTheCalendarTheFocus) {
    addDay(day(2011, 4, 5), "有内容");
    openDesk();
    editor()->setFocus();
    settle();
    const QPoint cell = calendar()->dayRect(QDate(2011, 4, 5)).center();
    QMouseEvent move(QEvent::MouseMove, cell, calendar()->mapToGlobal(cell), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(calendar(), &move);
    settle();
    EXPECT_TRUE(calendar()->hasFocus());
}

}  // namespace
}  // namespace ledgerleaf
