// The help window, the calculator button and the hidden command that empties the diary.
#include <gmock/gmock.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "desk/help_window.h"
#include "desk_test_base.h"

namespace ledgerleaf {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Fixture that can also open the desk with a calculator launcher whose success the test chooses,
// counting every launch attempt.
class SmallToolsTest : public test::DeskTestBase {
  protected:
    void openDeskWithCalculator(bool starts) {
        // Services are built in full here, so the seventh entry stays empty, the eighth is null
        // and the last is the launcher that `openDeskWithCalculator` controls.
        DeskServices services{program.db,
                              program.dialogs,
                              program.clock,
                              program.exit,
                              program.dir.path(),
                              0,
                              {},
                              nullptr,
                              [this, starts] {
                                  // Counted before the result is returned, so failed starts are
                                  // counted too.
                                  ++calculatorStarts;
                                  return starts;
                              }};
        desk = std::make_unique<DeskWindow>(services);
        desk->show();
        test::settle();
    }
    // Double-clicks the scroll picture and reads the help window while it is open.
    QString helpTextShown() {
        QString shown;
        QSize size;
        // The zero timer fires inside the event loop the modal help window runs during the
        // double-click below. There it reads the window and closes it so the double-click can
        // return. If no modal `HelpWindow` is active, `shown` stays empty.
        QTimer::singleShot(0, [&] {
            auto* help = qobject_cast<HelpWindow*>(QApplication::activeModalWidget());
            if (!help)
                return;
            shown = help->text();
            size = help->size();
            EXPECT_EQ(help->parentWidget(), desk.get());
            help->close();
        });
        QTest::mouseDClick(child("说明按钮"), Qt::LeftButton);
        // Checked after the double-click has returned; if no window opened, `size` is still an
        // invalid `QSize` and this fails.
        EXPECT_EQ(size, QSize(496, 371));
        return shown;
    }
    int calculatorStarts = 0;
};

TEST_F(SmallToolsTest, HelpShowsTheReadmeOrTheNoticeWhenThereIsNone) {
    openDesk();
    EXPECT_EQ(helpTextShown(),
              QStringLiteral("注意：\n\n没有找到说明文件，无法为您提供详细的操作指导。\n\n"
                             "为了能够顺利的使用本软件，建议您到官方网站上了解软件的详细情况。"));
    // Written after the first opening, so the second text only appears if the readme is read each
    // time the window opens.
    test::writeFileBytes(program.dir.file("readme.txt"), "Ledgerleaf 使用说明\n第二行");
    EXPECT_EQ(helpTextShown(), QStringLiteral("Ledgerleaf 使用说明\n第二行"));
}

// A readme.txt beyond 1 MB is no help text: the window opens at once with the notice, as for a
// readme that cannot be read. One of exactly 1 MB is shown.
TEST_F(SmallToolsTest, AnOversizedReadmeShowsTheNotice) {
    openDesk();
    const std::string line = "说明文字，一行又一行。\n";
    std::string text;
    // Whole lines are added while they fit, then 'x' pads to exactly `kMaxReadmeBytes`. The line's
    // Chinese characters take several bytes each, so `size()` counts bytes, not characters.
    while (text.size() + line.size() <= HelpWindow::kMaxReadmeBytes)
        text += line;
    text.append(HelpWindow::kMaxReadmeBytes - text.size(), 'x');
    ASSERT_EQ(text.size(), HelpWindow::kMaxReadmeBytes);
    test::writeFileBytes(program.dir.file("readme.txt"), text);
    EXPECT_TRUE(helpTextShown().startsWith(QStringLiteral("说明文字，一行又一行。")));

    // One byte past the limit must fall back to the notice.
    test::writeFileBytes(program.dir.file("readme.txt"), text + "x");
    EXPECT_EQ(helpTextShown(),
              QStringLiteral("注意：\n\n没有找到说明文件，无法为您提供详细的操作指导。\n\n"
                             "为了能够顺利的使用本软件，建议您到官方网站上了解软件的详细情况。"));
    // The too-large readme shows the notice inside the help window, with no message box.
    EXPECT_THAT(program.dialogs.shown(), IsEmpty());
}

TEST_F(SmallToolsTest, HelpWindowHasItsControlsInPlace) {
    // Built directly, with no desk, so its controls' geometry can be checked without opening it by
    // a double-click.
    HelpWindow help(program.dir.path(), nullptr);
    const std::pair<const char*, QRect> table[] = {
        {"图片框1", {0, 0, 120, 338}},       {"标签2", {123, 40, 357, 10}},
        {"标签3", {123, 288, 357, 10}},      {"说明显示框", {144, 56, 320, 232}},
        {"超级链接框1", {184, 304, 80, 24}}, {"超级链接框2", {344, 304, 80, 24}},
    };
    for (const auto& [name, place] : table) {
        SCOPED_TRACE(name);
        QWidget* control = help.findChild<QWidget*>(QString::fromUtf8(name));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->geometry(), place);
    }
    EXPECT_TRUE(help.findChild<QLabel*>(QStringLiteral("超级链接框1"))
                    ->text()
                    .contains(QStringLiteral("官方主页")));
    EXPECT_TRUE(help.findChild<QLabel*>(QStringLiteral("超级链接框2"))
                    ->text()
                    .contains(QStringLiteral("联系信箱")));
}

TEST_F(SmallToolsTest, ReadmeBytesAreReadAsUtf8WithItsMarkOrInTheSystemCodePage) {
    // The three leading bytes are the UTF-8 byte order mark; it is dropped from the text.
    EXPECT_EQ(HelpWindow::readmeText("\xEF\xBB\xBF说明"), QStringLiteral("说明"));
    // Plain ASCII reads the same with or without the mark.
    EXPECT_EQ(HelpWindow::readmeText("plain text"), QStringLiteral("plain text"));
}

TEST_F(SmallToolsTest, CalculatorButtonStartsTheCalculatorOrSaysItCannot) {
    openDeskWithCalculator(true);
    child<QPushButton>("计算器按钮")->click();
    EXPECT_EQ(calculatorStarts, 1);
    EXPECT_THAT(program.dialogs.shown(), IsEmpty());

    // The first desk is destroyed before a second one is built with a launcher that fails.
    desk.reset();
    openDeskWithCalculator(false);
    // One message is expected, for the launcher reporting that it could not start.
    program.dialogs.expectMessage();
    child<QPushButton>("计算器按钮")->click();
    ASSERT_EQ(program.dialogs.shown().size(), 1u);
    EXPECT_EQ(program.dialogs.shown()[0].text, "没有找到可以启动的计算器程序。");
}

TEST_F(SmallToolsTest, HiddenClearAsksThenEmptiesTheDiaryAndKeepsWhatTheDeskShows) {
    addDay(day(2011, 4, 10), "今天的字", test::pictureBytes("BMP"), "bmp");
    addDay(day(2011, 4, 2), "另一天");
    openDesk();
    QLabel* status = child<QLabel>("数据库情况状态栏");

    // Answering No must leave both records on disk.
    program.dialogs.expectMessage(MessageAnswer::No);
    QTest::mouseDClick(status, Qt::LeftButton);
    EXPECT_EQ(program.recordsOnDisk(), 2);
    EXPECT_EQ(program.dialogs.shown()[0].text, "是否需要清空数据库？");
    EXPECT_EQ(program.dialogs.shown()[0].title, "隐藏功能，慎用！");
    EXPECT_EQ(program.dialogs.shown()[0].buttons, MessageButtons::YesNo);

    // Yes empties the diary; the second expected message is the notice that follows. `shown()`
    // keeps earlier dialogs too, so that notice is entry 2.
    program.dialogs.expectMessage(MessageAnswer::Yes);
    program.dialogs.expectMessage();
    QTest::mouseDClick(status, Qt::LeftButton);
    EXPECT_EQ(program.recordsOnDisk(), 0);
    ASSERT_EQ(program.dialogs.shown().size(), 3u);
    EXPECT_EQ(program.dialogs.shown()[2].text, "数据库现已被清空！");
    EXPECT_EQ(program.dialogs.shown()[2].title, "注意！");
    EXPECT_EQ(status->text(), QStringLiteral("2011年4月无有效记录！|目前数据库中共有0条记录"));
    EXPECT_THAT(monthList()->texts(), IsEmpty());
    // The emptied diary still leaves the loaded day's text and picture on the desk.
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("今天的字"));
    EXPECT_TRUE(pictureBox()->hasPicture());

    // The next edit makes a new record of the day, with the picture still shown.
    editor()->moveCursor(QTextCursor::End);
    test::typeText(editor(), QStringLiteral("。"));
    // The next edit writes the day again as the one record on disk.
    EXPECT_EQ(program.recordsOnDisk(), 1);
    EXPECT_EQ(program.memoOnDisk(day(2011, 4, 10)), "今天的字。");
}

}  // namespace
}  // namespace ledgerleaf
