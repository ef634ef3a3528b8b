// Writing the diary: every change of the editor is on disk once the event loop has run; days
// are chosen with the calendar, the wheel and the month list.
#include <gmock/gmock.h>

#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QPushButton>
#include <QWheelEvent>

#include "core/utf8_path.h"
#include "desk_test_base.h"

namespace ledgerleaf {
namespace {

using test::settle;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each test opens the desk itself, so it can first add days or move the clock; otherwise the desk
// opens on 10 April 2011.
class WritingTest : public test::DeskTestBase {};

TEST_F(WritingTest, FirstCharacterCreatesTheRecordAndEveryKeystrokeIsOnDisk) {
    openDesk();
    const double today = day(2011, 4, 10);
    EXPECT_EQ(program.recordsOnDisk(), 0);

    // The first keystroke on a day without a record adds the record, so the count goes from 0 to 1
    // here and stays 1 through the later keystrokes.
    test::typeText(editor(), QStringLiteral("a"));
    EXPECT_EQ(program.recordsOnDisk(), 1);
    EXPECT_EQ(program.memoOnDisk(today), "a");
    EXPECT_TRUE(child<QLabel>("备忘状态栏标签")->isVisible());

    // Each character, the last one outside ASCII, is checked on disk against the editor's whole
    // text, so a save that lagged one keystroke behind fails here.
    for (const char* more : {"b", "c", "好"}) {
        test::typeText(editor(), QString::fromUtf8(more));
        EXPECT_EQ(program.memoOnDisk(today), editor()->toPlainText().toStdString());
    }
    EXPECT_EQ(program.recordsOnDisk(), 1);
    EXPECT_EQ(program.memoOnDisk(today), "abc好");
    // The month list and the status line count the new day as soon as its first text is saved.
    EXPECT_THAT(monthList()->texts(), ElementsAre(QStringLiteral("2011年4月10日")));
    EXPECT_EQ(status(), QStringLiteral("2011年4月有效记录共1天|目前数据库中共有1条记录"));
}

TEST_F(WritingTest, EmptyingTextWritesNothingWithoutARecordAndKeepsAnExistingRecordEmpty) {
    openDesk();
    // On a day without a record, a change that leaves the text empty writes nothing.
    editor()->setFocus();
    // A Backspace on the empty editor of a day without a record must not add an empty record.
    QTest::keyClick(editor(), Qt::Key_Backspace);
    settle();
    EXPECT_EQ(program.recordsOnDisk(), 0);

    test::typeText(editor(), QStringLiteral("xy"));
    QTest::keyClick(editor(), Qt::Key_Backspace);
    QTest::keyClick(editor(), Qt::Key_Backspace);
    settle();
    // After "xy" and two Backspaces the record stays on disk with an empty memo: it counts in the
    // total of 1 but not in the month list or the month's valid days.
    EXPECT_EQ(program.recordsOnDisk(), 1);
    EXPECT_EQ(program.memoOnDisk(day(2011, 4, 10)), "");
    EXPECT_THAT(monthList()->texts(), IsEmpty());
    EXPECT_EQ(status(), QStringLiteral("2011年4月无有效记录！|目前数据库中共有1条记录"));
}

TEST_F(WritingTest, LoadingADayWritesNothing) {
    // The record exists before the desk opens; loading it and then an empty day must leave the
    // count at 1, so loading never saves.
    addDay(day(2011, 4, 3), "旧的一天");
    openDesk();
    clickDay(QDate(2011, 4, 3));
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("旧的一天"));
    clickDay(QDate(2011, 4, 4));
    EXPECT_TRUE(editor()->toPlainText().isEmpty());
    EXPECT_EQ(program.recordsOnDisk(), 1);
    EXPECT_FALSE(child<QLabel>("备忘状态栏标签")->isVisible());
}

TEST_F(WritingTest, ComposedTextIsSavedWhenCommittedAndUndoRedoSave) {
    openDesk();
    const double today = day(2011, 4, 10);
    test::typeText(editor(), QStringLiteral("今天"));

    // Text still being composed must not reach disk; only the commit that follows saves.
    QInputMethodEvent preedit(QStringLiteral("tian"), {});
    QCoreApplication::sendEvent(editor(), &preedit);
    settle();
    EXPECT_EQ(program.memoOnDisk(today), "今天");

    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("天气"));
    QCoreApplication::sendEvent(editor(), &commit);
    settle();
    EXPECT_EQ(program.memoOnDisk(today), "今天天气");

    // Undo and redo change the text without a keystroke and must still be saved; the undo is
    // compared with whatever the editor holds, since how much one undo removes is left to the
    // editor.
    editor()->undo();
    settle();
    EXPECT_EQ(program.memoOnDisk(today), editor()->toPlainText().toStdString());
    EXPECT_NE(program.memoOnDisk(today), "今天天气");
    editor()->redo();
    settle();
    EXPECT_EQ(program.memoOnDisk(today), "今天天气");
}

TEST_F(WritingTest, DoubleClickOnTheDayLabelAppendsTheDateAndSaves) {
    openDesk();
    test::typeText(editor(), QStringLiteral("记于"));
    // The double-click appends the shown day in long form to the end of the text and saves it as
    // typing would.
    QTest::mouseDClick(child<QLabel>("今日提醒标签"), Qt::LeftButton);
    settle();
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("记于2011年4月10日"));
    EXPECT_EQ(program.memoOnDisk(day(2011, 4, 10)), "记于2011年4月10日");
}

TEST_F(WritingTest, ClickLoadsTheDayAndRefreshesTheListWhileSetDateOnlyLoads) {
    openDesk();
    // A record made behind the desk's back shows in the list only after a click refreshes it.
    addDay(day(2011, 4, 20), "二十号");
    // setDate loads the day's text and label but leaves the month list as it was, so the record
    // added after opening is not listed yet.
    ASSERT_TRUE(calendar()->setDate(2011, 4, 20));
    settle();
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("二十号"));
    EXPECT_EQ(dayLabel(), QStringLiteral("2011年4月20日"));
    EXPECT_THAT(monthList()->texts(), IsEmpty());

    // A click on the same day reloads it and also refreshes the list.
    clickDay(QDate(2011, 4, 20));
    EXPECT_THAT(monthList()->texts(), ElementsAre(QStringLiteral("2011年4月20日")));
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("二十号"));
}

TEST_F(WritingTest, DayWithAPictureOpensThePanelAndTheClickKeepsItOpen) {
    // The day carries BMP picture bytes; loading it opens the panel, and moving to a day without a
    // picture closes it and clears the picture and the text.
    addDay(day(2011, 4, 12), "有图", test::pictureBytes("BMP"), "bmp");
    openDesk();
    EXPECT_FALSE(desk->panelOpen());
    clickDay(QDate(2011, 4, 12));
    EXPECT_TRUE(desk->panelOpen());
    EXPECT_TRUE(pictureBox()->hasPicture());
    EXPECT_TRUE(child<QLabel>("删除图片按钮")->isVisible());
    EXPECT_FALSE(child<QLabel>("图片框提示标签")->isVisible());

    clickDay(QDate(2011, 4, 13));
    EXPECT_FALSE(desk->panelOpen());
    EXPECT_FALSE(pictureBox()->hasPicture());
    EXPECT_TRUE(editor()->toPlainText().isEmpty());
}

// Sends one wheel event at the widget's centre; the angle is in eighths of a degree, so 120 is one
// notch, positive turning away from the user.
void turnWheel(QWidget* target, int angle) {
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &wheel);
    settle();
}

// From 10 April one notch up goes to March and two notches down to May; every month the wheel
// reaches opens on its 15th, and going to today resets the counter to 4.
TEST_F(WritingTest, WheelMovesByMonthsWithinTheCurrentYear) {
    openDesk();
    turnWheel(calendar(), 120);
    EXPECT_EQ(calendar()->selectedDate(), QDate(2011, 3, 15));
    turnWheel(calendar(), -120);
    turnWheel(calendar(), -120);
    EXPECT_EQ(calendar()->selectedDate(), QDate(2011, 5, 15));
    EXPECT_EQ(dayLabel(), QStringLiteral("2011年5月15日"));
    child<QPushButton>("转到今日按钮")->click();
    settle();
    EXPECT_EQ(calendar()->selectedDate(), QDate(2011, 4, 10));
    EXPECT_EQ(desk->state().wheelMonth, 4);
}

// The counter moves even when its month is refused: 12 becomes 13 and the date stays, then 13 back
// to 12 lands on December 15, not the 10th.
TEST_F(WritingTest, WheelPastDecemberIsRefusedAndTheCounterKeepsCounting) {
    program.clock.setNow(2011, 12, 10, 8, 0, 0);
    openDesk();
    turnWheel(calendar(), -120);  // toward the user: month 13 is refused
    EXPECT_EQ(calendar()->selectedDate(), QDate(2011, 12, 10));
    EXPECT_EQ(desk->state().wheelMonth, 13);
    turnWheel(calendar(), 120);  // back to 12: December 15
    EXPECT_EQ(calendar()->selectedDate(), QDate(2011, 12, 15));
    turnWheel(calendar(), 120);
    EXPECT_EQ(calendar()->selectedDate(), QDate(2011, 11, 15));
}

TEST_F(WritingTest, WheelBeforeJanuaryIsRefused) {
    program.clock.setNow(2011, 1, 20, 8, 0, 0);
    openDesk();
    // One event of 240 counts as two notches, 1 to -1, both refused; coming back, 0 is still
    // refused and only 1 opens January 15.
    turnWheel(calendar(), 240);  // two notches away: months 0 and -1... one event of 2 notches
    EXPECT_EQ(desk->state().wheelMonth, -1);
    EXPECT_EQ(calendar()->selectedDate(), QDate(2011, 1, 20));
    turnWheel(calendar(), -120);
    EXPECT_EQ(calendar()->selectedDate(), QDate(2011, 1, 20));
    turnWheel(calendar(), -120);
    EXPECT_EQ(calendar()->selectedDate(), QDate(2011, 1, 15));
}

TEST_F(WritingTest, MonthListShowsTheMonthsValidDaysInOrderAndOpensAChosenDay) {
    addDay(day(2011, 3, 31), "月底");
    addDay(day(2011, 3, 15), "月中", test::pictureBytes("BMP"), "bmp");
    addDay(day(2011, 3, 5), "五号");
    // The emptied day counts among the 5 records but not among the 3 valid days.
    addDay(day(2011, 3, 9), "");  // emptied: counted, not listed
    addDay(day(2011, 4, 5), "四月");
    program.clock.setNow(2011, 3, 20, 12, 0, 0);
    openDesk();

    // Days are listed in date order whatever the order they were added, padded to two digits, with
    // (P) on the day that has a picture.
    EXPECT_THAT(monthList()->texts(),
                ElementsAre(QStringLiteral("2011年3月05日"), QStringLiteral("2011年3月15日(P)"),
                            QStringLiteral("2011年3月31日")));
    EXPECT_EQ(status(), QStringLiteral("2011年3月有效记录共3天|目前数据库中共有5条记录"));

    // Choosing the third row opens 31 March and leaves the list's rows and selection as they were.
    monthList()->setCurrentRow(2);
    settle();
    EXPECT_EQ(calendar()->selectedDate(), QDate(2011, 3, 31));
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("月底"));
    EXPECT_EQ(monthList()->count(), 3);
    EXPECT_EQ(monthList()->currentRow(), 2);
}

// The diary held by another program for a minute and more: the save waits that long, then
// shows its message and ends. (What was typed meanwhile is kept beside the diary; the lock
// tests follow it.)
void waitOutAMinute(test::ProgramFixture& program) {
    // The fake clock holds days as a double, so a minute is 60/86400; the loop then runs until the
    // program ends or five real seconds pass, so a hang fails instead of blocking.
    program.clock.setNow(program.clock.now() + 60.0 / 86400);
    QElapsedTimer timer;
    timer.start();
    while (!program.exit.ended() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

TEST_F(WritingTest, FailedSaveShowsTheMessageClosesAndEndsKeepingWhatWasSaved) {
    openDesk();
    test::typeText(editor(), QStringLiteral("ab"));
    {
        test::LockedDiary lock(program.dir.path());
        ASSERT_TRUE(lock.ok());
        // With the diary locked the failed save shows nothing at once; the message comes only
        // after the minute.
        test::typeText(editor(), QStringLiteral("c"));
        EXPECT_THAT(program.dialogs.shown(), ::testing::IsEmpty());
        program.dialogs.expectMessage();
        waitOutAMinute(program);
    }
    ASSERT_EQ(program.dialogs.shown().size(), 1u);
    EXPECT_EQ(program.dialogs.shown()[0].text, "保存当前编辑信息失败，请检查数据库文件是否存在。");
    EXPECT_EQ(program.dialogs.shown()[0].title, "信息：");
    EXPECT_TRUE(program.exit.ended());
    EXPECT_EQ(program.exit.code(), 0);
    EXPECT_FALSE(program.facility.has_current());
    // "ab" was saved before the lock and stays; "c", typed under the lock, does not reach the
    // diary.
    EXPECT_EQ(program.memoOnDisk(day(2011, 4, 10)), "ab");
}

TEST_F(WritingTest, FailedAppendShowsItsMessageAndEnds) {
    openDesk();
    {
        test::LockedDiary lock(program.dir.path());
        ASSERT_TRUE(lock.ok());
        // Here no record exists yet, so the failing write is the adding of the first record, which
        // has its own message and leaves no record on disk.
        test::typeText(editor(), QStringLiteral("x"));
        EXPECT_THAT(program.dialogs.shown(), ::testing::IsEmpty());
        program.dialogs.expectMessage();
        waitOutAMinute(program);
    }
    ASSERT_EQ(program.dialogs.shown().size(), 1u);
    EXPECT_EQ(program.dialogs.shown()[0].text, "增加记录失败，请检查数据库文件是否存在。");
    EXPECT_EQ(program.dialogs.shown()[0].title, "信息：");
    EXPECT_TRUE(program.exit.ended());
    EXPECT_EQ(program.exit.code(), 0);
    EXPECT_EQ(program.recordsOnDisk(), 0);
}

}  // namespace
}  // namespace ledgerleaf
