// Saving keeps up with any typist: a burst of keys is saved by one commit once the event loop
// runs, a day change in a burst keeps each text on its day, and another program's lock is
// waited out, a long one with the desk's waiting note.
#include <gmock/gmock.h>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

#include "desk_test_base.h"
#include "store/sqlite_connection.h"

namespace ledgerleaf {
namespace {

using test::settle;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SavingTest : public test::DeskTestBase {};

TEST_F(SavingTest, BurstOfFiftyKeysIsSavedWholeOnceTheLoopRuns) {
    addDay(day(2011, 4, 3), "三号");
    openDesk();
    // 46 characters and 4 Backspaces, with no chance for the event loop in between.
    QString keys;
    for (int i = 0; i < 23; ++i)
        keys += QStringLiteral("字a");
    keys.insert(10, QStringLiteral("\b\b"));
    keys += QStringLiteral("\b\b");
    ASSERT_EQ(keys.size(), 50);
    editor()->setFocus();
    test::sendKeys(editor(), keys);
    const QString text = editor()->toPlainText();
    ASSERT_EQ(text.size(), 42);
    // Not one commit per key: nothing has been written yet.
    EXPECT_EQ(program.recordsOnDisk(), 1);

    settle();
    EXPECT_EQ(program.memoOnDisk(day(2011, 4, 10)), text.toStdString());
    EXPECT_EQ(program.recordsOnDisk(), 2);
    EXPECT_THAT(monthList()->texts(),
                ElementsAre(QStringLiteral("2011年4月03日"), QStringLiteral("2011年4月10日")));
    EXPECT_EQ(status(), QStringLiteral("2011年4月有效记录共2天|目前数据库中共有2条记录"));
    EXPECT_THAT(program.dialogs.shown(), IsEmpty());

    // The next burst on the day that now has a record rewrites it.
    test::sendKeys(editor(), QStringLiteral("\b\b\b\b\b"));
    settle();
    EXPECT_EQ(program.memoOnDisk(day(2011, 4, 10)), text.left(37).toStdString());
    EXPECT_EQ(program.recordsOnDisk(), 2);
}

TEST_F(SavingTest, DayChangeInTheMiddleOfABurstKeepsEachTextOnItsDay) {
    openDesk();
    editor()->setFocus();
    test::sendKeys(editor(), QStringLiteral("十号写的"));
    // A click on the 12th while the keys of the 10th still wait; only the calendar's queued
    // events are delivered, then more keys.
    QTest::mouseClick(calendar(), Qt::LeftButton, {},
                      calendar()->dayRect(QDate(2011, 4, 12)).center());
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(dayLabel(), QStringLiteral("2011年4月12日"));
    editor()->setFocus();
    test::sendKeys(editor(), QStringLiteral("十二号的"));
    settle();

    EXPECT_EQ(program.memoOnDisk(day(2011, 4, 10)), "十号写的");
    EXPECT_EQ(program.memoOnDisk(day(2011, 4, 12)), "十二号的");
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("十二号的"));

    // The same with the day set without a click (keyboard, wheel, list, today button).
    test::sendKeys(editor(), QStringLiteral("再写"));
    ASSERT_TRUE(calendar()->setDate(2011, 4, 20));
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(dayLabel(), QStringLiteral("2011年4月20日"));
    test::sendKeys(editor(), QStringLiteral("二十号"));
    settle();
    EXPECT_EQ(program.memoOnDisk(day(2011, 4, 12)), "十二号的再写");
    EXPECT_EQ(program.memoOnDisk(day(2011, 4, 20)), "二十号");
    EXPECT_THAT(monthList()->texts(),
                ElementsAre(QStringLiteral("2011年4月10日"), QStringLiteral("2011年4月12日"),
                            QStringLiteral("2011年4月20日")));
    EXPECT_EQ(status(), QStringLiteral("2011年4月有效记录共3天|目前数据库中共有3条记录"));
}

TEST_F(SavingTest, WaitingTextIsSavedBeforeTheDiaryIsSearchedPutAwayOrClosed) {
    openDesk();
    editor()->setFocus();
    test::sendKeys(editor(), QStringLiteral("樱桃"));
    child<QLineEdit>("搜索内容编辑框")->setText(QStringLiteral("樱桃"));
    child<QPushButton>("搜索按钮")->click();
    EXPECT_THAT(resultList()->texts(), ElementsAre(QStringLiteral("2011年04月10日")));

    test::sendKeys(editor(), QStringLiteral("收起前"));
    QTest::mouseDClick(child<QLabel>("收起备忘按钮"), Qt::LeftButton);
    EXPECT_EQ(program.memoOnDisk(day(2011, 4, 10)), "樱桃收起前");

    test::sendKeys(editor(), QStringLiteral("关闭前"));
    desk->close();
    EXPECT_EQ(program.memoOnDisk(day(2011, 4, 10)), "樱桃收起前关闭前");
}

struct LockCase {
    const char* name;
    std::chrono::milliseconds hold;
    // Whether the first save gives up waiting and the desk shows its waiting note.
    bool waitsInTheDesk;
};

void PrintTo(const LockCase& c, std::ostream* os) {
    *os << c.name;
}

class LockTest : public test::DeskTestBase, public ::testing::WithParamInterface<LockCase> {};

TEST_P(LockTest, AnotherProgramsReadLockIsWaitedOutWithoutLosingTheKey) {
    const LockCase& c = GetParam();
    openDesk();
    test::typeText(editor(), QStringLiteral("ab"));
    ASSERT_EQ(program.memoOnDisk(day(2011, 4, 10)), "ab");

    test::ReaderHold reader(program.dir.file("ledgerleaf.edt"), c.hold);
    ASSERT_TRUE(reader.ok());
    test::typeText(editor(), QStringLiteral("c"));
    const QString label = child<QLabel>("备忘状态栏标签")->text();
    EXPECT_EQ(label.contains(QStringLiteral("稍后自动保存")), c.waitsInTheDesk);
    reader.release();

    // Saved at the latest with the next try after the lock went.
    QElapsedTimer timer;
    timer.start();
    while (program.memoOnDisk(day(2011, 4, 10)) != "abc" && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(program.memoOnDisk(day(2011, 4, 10)), "abc");
    EXPECT_THAT(program.dialogs.shown(), IsEmpty());
    EXPECT_FALSE(program.exit.ended());
}

INSTANTIATE_TEST_SUITE_P(
    Holds, LockTest,
    ::testing::Values(LockCase{"OneSecond", std::chrono::milliseconds(1000), false},
                      LockCase{"LongerThanOneWait",
                               SqliteConnection::kLockWait + std::chrono::milliseconds(1500),
                               true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ledgerleaf
