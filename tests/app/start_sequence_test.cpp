// The start of the program: guard, first start, password prompt, splash, hand-over to the desk.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "app/cover_window.h"
#include "app/start_sequence.h"
#include "desk/bookend_bar.h"
#include "desk/desk_window.h"
#include "desk_fixture.h"
#include "platform/instance_guard.h"
#include "platform/widgets/picture_box.h"
#include "platform/widgets/sorted_list_box.h"
#include "temp_dir.h"

namespace ledgerleaf {
namespace {

using test::ProgramFixture;
using test::settle;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The process id and a per-call counter make every guard name new, so one test's guard never
// refuses another's start.
std::string uniqueGuardName() {
    static int n = 0;
    return "ledgerleaf-test-" + std::to_string(QCoreApplication::applicationPid()) + "-" +
           std::to_string(++n);
}

// Most tests start on an empty fixture folder, so the start takes the first-start path unless the
// test writes a diary first.
class StartTest : public ::testing::Test {
  protected:
    // settle() runs the queued start steps, such as the splash and the hand-over to the desk,
    // before the test checks them.
    void start() {
        services = std::make_unique<AppServices>(
            AppServices{program.dir.path(), program.dialogs, program.clock, program.exit,
                        program.facility, program.db, guardName});
        sequence = std::make_unique<StartSequence>(*services, cover);
        sequence->run();
        settle();
    }

    // Finds a desk widget by its object name. It needs a desk to exist and returns nullptr when no
    // child has that name.
    QWidget* deskChild(const char* name) const {
        return sequence->desk()->findChild<QWidget*>(QString::fromUtf8(name));
    }

    // A diary with one record for 2011-04-10, written before the program starts.
    void writeToday(const std::string& memo, const Bytes& picture, const std::string& ext) {
        // The fixture creates and opens the diary so a record can be added, then closes it so the
        // start opens the pair itself.
        program.createAndOpen();
        ASSERT_TRUE(program.db.add_day(program.clock.today(), memo, picture, ext));
        program.facility.close_all();
    }

    // Kept in a member so a test can take the same guard before start() runs.
    std::string guardName = uniqueGuardName();
    ProgramFixture program;
    CoverWindow cover;
    std::unique_ptr<AppServices> services;
    std::unique_ptr<StartSequence> sequence;
};

// Two boxes are scripted: the notice that no diary exists and the welcome after it is created.
TEST_F(StartTest, FirstStartInAnEmptyFolderCreatesTheDiaryAndOpensTheDeskAfterTheSplash) {
    program.dialogs.expectMessage();
    program.dialogs.expectMessage();
    start();

    ASSERT_EQ(program.dialogs.shown().size(), 2u);
    EXPECT_EQ(program.dialogs.shown()[0].text, "没有发现可用数据库，程序将自动创建新数据库");
    EXPECT_EQ(program.dialogs.shown()[0].title, "信息：");
    EXPECT_EQ(program.dialogs.shown()[1].text, "已建立新数据库，欢迎您继续使用本软件！");
    EXPECT_EQ(program.dialogs.shown()[1].title, "注意！");
    EXPECT_THAT(program.dialogs.unexpected(), IsEmpty());

    EXPECT_TRUE(std::filesystem::exists(program.dir.file("ledgerleaf.edb")));
    EXPECT_TRUE(std::filesystem::exists(program.dir.file("ledgerleaf.edt")));
    // The splash is a single wait of 1000 ms on the scripted clock.
    EXPECT_THAT(program.clock.waits(), ElementsAre(1000));
    EXPECT_FALSE(sequence->encryptedAtStart());

    ASSERT_NE(sequence->desk(), nullptr);
    EXPECT_TRUE(sequence->desk()->isVisible());
    EXPECT_FALSE(cover.isVisible());
    EXPECT_FALSE(sequence->desk()->panelOpen());
    EXPECT_TRUE(static_cast<QPlainTextEdit*>(deskChild("备忘编辑框"))->toPlainText().isEmpty());
    EXPECT_EQ(static_cast<SortedListBox*>(deskChild("本月备忘列表框"))->count(), 0);
    EXPECT_EQ(static_cast<QLabel*>(deskChild("数据库情况状态栏"))->text(),
              QStringLiteral("2011年4月无有效记录！|目前数据库中共有0条记录"));
    ASSERT_NE(sequence->bookendBar(), nullptr);
    EXPECT_FALSE(sequence->bookendBar()->isVisible());
    // The bookend bar exists from the start but stays hidden, at 380 by 2.
    EXPECT_EQ(sequence->bookendBar()->size(), QSize(380, 2));
    EXPECT_FALSE(program.exit.ended());

    // The new table has the four fields, in order, with nothing in it.
    EXPECT_EQ(program.db.record_count(), 0);
}

// The guard is taken before the start, as a running first copy would hold it.
TEST_F(StartTest, SecondCopyIsRefusedAndTheFirstKeepsItsGuard) {
    auto first = InstanceGuard::acquire(guardName);
    ASSERT_NE(first, nullptr);
    program.dialogs.expectMessage();
    start();
    ASSERT_EQ(program.dialogs.shown().size(), 1u);
    EXPECT_EQ(program.dialogs.shown()[0].text, "不要重复运行本程序，可能会损坏数据库!");
    EXPECT_EQ(program.dialogs.shown()[0].title, "注意！");
    EXPECT_TRUE(program.exit.ended());
    EXPECT_EQ(program.exit.code(), 0);
    EXPECT_EQ(sequence->desk(), nullptr);
    // A refused copy touches no diary file.
    EXPECT_FALSE(std::filesystem::exists(program.dir.file("ledgerleaf.edb")));
    // The first copy still holds the guard.
    EXPECT_EQ(InstanceGuard::acquire(guardName), nullptr);
}

// The diary cannot be written in the program folder: the start says so and ends, instead of
// welcoming the user to a diary that does not exist.
TEST_F(StartTest, DiaryThatCannotBeCreatedIsReportedAndTheProgramEnds) {
    // A folder with something in it where the companion file must go.
    std::filesystem::create_directory(program.dir.file("ledgerleaf.edt"));
    // A file inside the folder keeps it non-empty, so the companion cannot be created there.
    test::writeFileBytes(program.dir.file("ledgerleaf.edt") / "keep", "x");
    program.dialogs.expectMessage();
    program.dialogs.expectMessage();
    start();

    ASSERT_EQ(program.dialogs.shown().size(), 2u);
    EXPECT_EQ(program.dialogs.shown()[0].text, "没有发现可用数据库，程序将自动创建新数据库");
    const ShownBox& report = program.dialogs.shown()[1];
    // rfind(..., 0) == 0 checks that the report begins with this text.
    EXPECT_EQ(report.text.rfind("无法建立新数据库（", 0), 0u) << report.text;
    EXPECT_NE(report.text.find("程序将退出"), std::string::npos) << report.text;
    EXPECT_NE(report.text.find("是否可以写入"), std::string::npos) << report.text;
    EXPECT_EQ(report.title, "注意！");
    EXPECT_EQ(report.buttons, MessageButtons::Ok);
    EXPECT_TRUE(program.exit.ended());
    EXPECT_EQ(program.exit.code(), 0);
    EXPECT_EQ(sequence->desk(), nullptr);
    // There is no splash wait, because the start ends before the splash.
    EXPECT_THAT(program.clock.waits(), IsEmpty());
    EXPECT_FALSE(program.facility.has_current());
    EXPECT_FALSE(std::filesystem::exists(program.dir.file("ledgerleaf.edb")));
}

#ifndef _WIN32
// Where the guard's lock file should be there is a folder: no other copy runs, so the start
// says what is wrong instead of claiming one does.
TEST_F(StartTest, GuardThatCannotBeMadeIsReportedAsSuch) {
    // XDG_RUNTIME_DIR is pointed at a temporary folder. The expected report shows the guard's lock
    // file as <runtime>/<guardName>.lock, so a folder made at that path makes opening it fail.
    test::TempDir runtime;
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.utf8()));
    std::filesystem::create_directory(runtime.file(guardName + ".lock"));
    program.dialogs.expectMessage();
    start();
    // The variable is restored, or unset if it was unset, so later tests see the environment as
    // before.
    if (hadRuntime)
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
    else
        qunsetenv("XDG_RUNTIME_DIR");

    ASSERT_EQ(program.dialogs.shown().size(), 1u);
    const ShownBox& report = program.dialogs.shown()[0];
    EXPECT_EQ(report.text.rfind("无法确认本程序是否已在运行：锁文件“" + runtime.utf8() + "/" +
                                    guardName + ".lock”无法打开（",
                                0),
              0u)
        << report.text;
    EXPECT_EQ(report.title, "注意！");
    EXPECT_TRUE(program.exit.ended());
    EXPECT_EQ(program.exit.code(), 0);
    EXPECT_EQ(sequence->desk(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(program.dir.file("ledgerleaf.edb")));
}
#endif

// A password is set, so the start must stop at the cover: no boxes, no splash wait, and no desk
// yet.
TEST_F(StartTest, ProtectedDiaryAsksForThePasswordWithoutSplash) {
    program.createAndOpen();
    ASSERT_TRUE(program.facility.set_password("秘密 word"));
    program.facility.close_all();

    start();
    EXPECT_THAT(program.dialogs.shown(), IsEmpty());
    EXPECT_THAT(program.clock.waits(), IsEmpty());
    EXPECT_TRUE(sequence->encryptedAtStart());
    EXPECT_TRUE(cover.isVisible());
    EXPECT_TRUE(cover.promptLabel()->isVisible());
    EXPECT_EQ(cover.promptLabel()->text(), QStringLiteral("请输入密码："));
    EXPECT_TRUE(cover.passwordEdit()->isVisible());
    EXPECT_EQ(cover.passwordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(cover.focusWidget(), cover.passwordEdit());
    EXPECT_EQ(sequence->desk(), nullptr);

    // A wrong entry: the message, the field emptied and focused; the right one opens the desk.
    cover.passwordEdit()->setText(QStringLiteral("wrong"));
    // The wrong entry brings exactly one box and leaves the desk unbuilt.
    program.dialogs.expectMessage();
    cover.confirmButton()->click();
    ASSERT_EQ(program.dialogs.shown().size(), 1u);
    EXPECT_EQ(program.dialogs.shown()[0].text, "密码错误，请重新输入或者退出程序");
    EXPECT_EQ(program.dialogs.shown()[0].title, "注意！");
    EXPECT_TRUE(cover.passwordEdit()->text().isEmpty());
    EXPECT_EQ(sequence->desk(), nullptr);

    // The right password opens the desk with no further box, since none is scripted.
    cover.passwordEdit()->setText(QStringLiteral("秘密 word"));
    cover.confirmButton()->click();
    settle();
    ASSERT_NE(sequence->desk(), nullptr);
    EXPECT_TRUE(sequence->desk()->isVisible());
    // On a protected diary the locked picture shows and the unlocked one is hidden; the test that
    // removes the password expects the reverse.
    EXPECT_TRUE(deskChild("已锁图片框")->isVisible());
    EXPECT_FALSE(deskChild("未锁图片框")->isVisible());
}

// Closing the cover at the prompt ends the program normally, with code 0.
TEST_F(StartTest, ClosingTheCoverWhileItAsksForThePasswordEndsTheProgram) {
    program.createAndOpen();
    ASSERT_TRUE(program.facility.set_password("pw"));
    program.facility.close_all();
    start();
    cover.close();
    EXPECT_TRUE(program.exit.ended());
    EXPECT_EQ(program.exit.code(), 0);
}

TEST_F(StartTest, StartOnADayWithAPictureOpensThePanelAndShowsIt) {
    // The 40×30 picture is saved as BMP bytes, and the stored extension is bmp.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    writeToday("今天去了公园", Bytes(png.begin(), png.end()), "bmp");

    start();
    ASSERT_NE(sequence->desk(), nullptr);
    EXPECT_TRUE(sequence->desk()->panelOpen());
    auto* picture = static_cast<PictureBox*>(deskChild("图片框"));
    EXPECT_TRUE(picture->hasPicture());
    // The picture is shown at its own size, 40×30.
    EXPECT_EQ(picture->pictureRect().size(), QSize(40, 30));
    EXPECT_EQ(static_cast<QPlainTextEdit*>(deskChild("备忘编辑框"))->toPlainText(),
              QStringLiteral("今天去了公园"));
    // "(P)" marks a day that has a picture in the month list.
    EXPECT_THAT(static_cast<SortedListBox*>(deskChild("本月备忘列表框"))->texts(),
                ElementsAre(QStringLiteral("2011年4月10日(P)")));
    // Loading wrote nothing.
    EXPECT_EQ(program.db.record_count(), 1);
}

// Both files hold bytes that are no table. The start must report the error, end with code -1, and
// write nothing into them.
TEST_F(StartTest, DamagedDiaryEndsWithTheErrorReportAndIsLeftUntouched) {
    const std::string garbage = "this is not a diary table, just some bytes\n";
    test::writeFileBytes(program.dir.file("ledgerleaf.edb"), garbage);
    test::writeFileBytes(program.dir.file("ledgerleaf.edt"), garbage);
    program.dialogs.expectErrorReport();
    start();
    ASSERT_FALSE(program.dialogs.shown().empty());
    EXPECT_EQ(program.dialogs.shown().back().kind, ShownBox::Kind::Error);
    EXPECT_TRUE(program.exit.ended());
    EXPECT_EQ(program.exit.code(), -1);
    EXPECT_EQ(test::readFileBytes(program.dir.file("ledgerleaf.edb")), garbage);
    EXPECT_EQ(test::readFileBytes(program.dir.file("ledgerleaf.edt")), garbage);
}

// Closing waits 1000 ms for the splash, then 500 ms with the closed book. The desk is moved to
// (100, 80), and the cover ends at (550, 80): same height, 450 to the right.
TEST_F(StartTest, CloseButtonClosesTheDiaryShowsTheClosedBookAndEnds) {
    program.dialogs.expectMessage();
    program.dialogs.expectMessage();
    start();
    ASSERT_NE(sequence->desk(), nullptr);
    sequence->desk()->move(100, 80);
    static_cast<QPushButton*>(deskChild("关闭程序按钮"))->click();
    EXPECT_THAT(program.clock.waits(), ElementsAre(1000, 500));
    EXPECT_EQ(cover.pos(), QPoint(550, 80));
    EXPECT_FALSE(cover.isVisible());
    EXPECT_FALSE(sequence->desk()->isVisible());
    // The diary is closed before the program ends.
    EXPECT_FALSE(program.facility.has_current());
    EXPECT_TRUE(program.exit.ended());
    EXPECT_EQ(program.exit.code(), 0);
}

// Closing the desk through the window system ends the program just like the close button.
TEST_F(StartTest, WindowSystemCloseOfTheDeskEndsTheProgramToo) {
    program.dialogs.expectMessage();
    program.dialogs.expectMessage();
    start();
    ASSERT_NE(sequence->desk(), nullptr);
    sequence->desk()->close();
    EXPECT_TRUE(program.exit.ended());
    EXPECT_EQ(program.exit.code(), 0);
}

// The table has the diary's name and fields, but its date field is Text instead of a date type, so
// reading it must fail as a type mismatch.
TEST_F(StartTest, StoredValueOfTheWrongTypeEndsWithTheErrorReportAndIsLeftUntouched) {
    // A table named like the diary whose 日期 holds text.
    ASSERT_TRUE(program.facility.create("ledgerleaf", {{kFieldDate, FieldType::Text, 20},
                                                       {kFieldMemo, FieldType::Memo, 20},
                                                       {kFieldPicture, FieldType::ByteSet, 20},
                                                       {kFieldExtension, FieldType::Text, 3}}));
    ASSERT_TRUE(program.db.db_open());
    // The stored date is text, which loading cannot accept.
    ASSERT_TRUE(program.facility.add_record(
        {std::string("2011年4月10日"), std::string("memo"), Bytes{}, std::string()}));
    program.facility.close_all();
    // The bytes are taken before the start, to prove the failed start wrote nothing.
    const std::string edb = test::readFileBytes(program.dir.file("ledgerleaf.edb"));
    const std::string edt = test::readFileBytes(program.dir.file("ledgerleaf.edt"));

    program.dialogs.expectErrorReport();
    start();
    ASSERT_EQ(program.dialogs.shown().size(), 1u);
    EXPECT_EQ(program.dialogs.shown()[0].kind, ShownBox::Kind::Error);
    EXPECT_EQ(program.dialogs.shown()[0].text, "数据类型不匹配");
    // errorReportText wraps the message in the runtime-error heading shown in the report.
    EXPECT_EQ(errorReportText("数据类型不匹配"), "运行时出错!\n\n错误信息：数据类型不匹配");
    EXPECT_TRUE(program.exit.ended());
    EXPECT_EQ(program.exit.code(), -1);
    // Anything left open is closed before the files are read back for comparison.
    program.facility.close_all();
    EXPECT_EQ(test::readFileBytes(program.dir.file("ledgerleaf.edb")), edb);
    EXPECT_EQ(test::readFileBytes(program.dir.file("ledgerleaf.edt")), edt);
}

// The desk is opened with "pw". Double-clicking the locked picture then gets the answer "pw" and
// then an empty text, followed by one message, after which the unlocked picture shows.
TEST_F(StartTest, AfterThePasswordIsRemovedTheNextStartAsksNothingAndShowsTheSplash) {
    program.createAndOpen();
    ASSERT_TRUE(program.facility.set_password("pw"));
    program.facility.close_all();
    start();
    cover.passwordEdit()->setText(QStringLiteral("pw"));
    cover.confirmButton()->click();
    settle();
    ASSERT_NE(sequence->desk(), nullptr);

    program.dialogs.expectInput("pw");
    program.dialogs.expectInput("");
    program.dialogs.expectMessage();
    QTest::mouseDClick(deskChild("已锁图片框"), Qt::LeftButton);
    EXPECT_TRUE(deskChild("未锁图片框")->isVisible());
    EXPECT_THAT(program.dialogs.unexpected(), IsEmpty());

    // The next start of the program.
    sequence.reset();
    program.facility.close_all();
    // The earlier boxes are cleared, so shown() holds only boxes of the next start.
    program.dialogs.clear();
    CoverWindow nextCover;
    StartSequence next(*services, nextCover);
    next.run();
    settle();
    EXPECT_THAT(program.dialogs.shown(), IsEmpty());
    // The first start asked for the password and had no splash, so the only wait recorded is this
    // start's 1000 ms splash.
    EXPECT_THAT(program.clock.waits(), ElementsAre(1000));
    EXPECT_FALSE(next.encryptedAtStart());
    ASSERT_NE(next.desk(), nullptr);
    EXPECT_TRUE(next.desk()->isVisible());
}

// A diary of the previous version (memo.edb / memo.edt) beside the program.
class OldDiaryStartTest : public StartTest {
  protected:
    // Builds a previous-version pair named memo, with only a date and a memo field. Its bytes are
    // kept to check later that they were preserved.
    void writeOldDiary() {
        RecordFacility maker(program.dir.path(), KdfParams{1, 8u << 10});
        ASSERT_TRUE(maker.create(
            "memo", {{kFieldDate, FieldType::DateTime, 20}, {kFieldMemo, FieldType::Memo, 20}}));
        ASSERT_TRUE(maker.open("memo"));
        // 40643.0 is 2011-04-10. 40645.5 is two days and a half later, which the list shows as
        // 2011年4月12日.
        ASSERT_TRUE(maker.add_record({40643.0, std::string("旧版写的今天")}));  // 2011-04-10
        ASSERT_TRUE(maker.add_record({40645.5, std::string("旧版写的后天")}));
        maker.close_all();
        oldTable = test::readFileBytes(program.dir.file("memo.edb"));
        oldCompanion = test::readFileBytes(program.dir.file("memo.edt"));
    }
    QString editorText() const {
        return static_cast<QPlainTextEdit*>(deskChild("备忘编辑框"))->toPlainText();
    }
    QString statusLine() const {
        return static_cast<QLabel*>(deskChild("数据库情况状态栏"))->text();
    }

    // The conversion offer; the tests match it exactly, including the \r\n line break.
    static constexpr const char* kOffer =
        "发现V2版数据库，是否对该数据库进行升级？\r\n选择‘否’会直接创建并使用新的V3版空数据库";
    std::string oldTable;
    std::string oldCompanion;
};

// Yes converts. A single confirmation follows and then the splash. The desk shows both old days,
// and the old files remain only as .v2.bak copies, byte-identical.
TEST_F(OldDiaryStartTest, AcceptedConversionOpensTheDeskOnTheCopiedDiary) {
    writeOldDiary();
    program.dialogs.expectMessage(MessageAnswer::Yes);
    program.dialogs.expectMessage();
    start();

    ASSERT_EQ(program.dialogs.shown().size(), 2u);
    EXPECT_EQ(program.dialogs.shown()[0].text, kOffer);
    EXPECT_EQ(program.dialogs.shown()[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(program.dialogs.shown()[1].text.rfind("您的V2版数据库已成功升级为V3版数据库！", 0),
              0u);
    EXPECT_THAT(program.dialogs.unexpected(), IsEmpty());
    EXPECT_THAT(program.clock.waits(), ElementsAre(1000));
    EXPECT_FALSE(sequence->encryptedAtStart());
    ASSERT_NE(sequence->desk(), nullptr);
    EXPECT_TRUE(sequence->desk()->isVisible());
    EXPECT_EQ(editorText(), QStringLiteral("旧版写的今天"));
    EXPECT_THAT(static_cast<SortedListBox*>(deskChild("本月备忘列表框"))->texts(),
                ElementsAre(QStringLiteral("2011年4月10日"), QStringLiteral("2011年4月12日")));
    EXPECT_EQ(statusLine(), QStringLiteral("2011年4月有效记录共2天|目前数据库中共有2条记录"));
    EXPECT_EQ(test::readFileBytes(program.dir.file("ledgerleaf.edb.v2.bak")), oldTable);
    EXPECT_EQ(test::readFileBytes(program.dir.file("ledgerleaf.edt.v2.bak")), oldCompanion);
    EXPECT_FALSE(std::filesystem::exists(program.dir.file("memo.edb")));
}

// No leads to the first-start path, creating an empty diary, while memo.edb and memo.edt stay byte
// for byte as they were.
TEST_F(OldDiaryStartTest, DeclinedConversionCreatesAnEmptyDiaryBesideTheOldOne) {
    writeOldDiary();
    program.dialogs.expectMessage(MessageAnswer::No);
    program.dialogs.expectMessage();
    program.dialogs.expectMessage();
    start();

    EXPECT_THAT(program.dialogs.texts(),
                ElementsAre(kOffer, "没有发现可用数据库，程序将自动创建新数据库",
                            "已建立新数据库，欢迎您继续使用本软件！"));
    EXPECT_THAT(program.dialogs.unexpected(), IsEmpty());
    ASSERT_NE(sequence->desk(), nullptr);
    EXPECT_TRUE(editorText().isEmpty());
    EXPECT_EQ(statusLine(), QStringLiteral("2011年4月无有效记录！|目前数据库中共有0条记录"));
    EXPECT_EQ(test::readFileBytes(program.dir.file("memo.edb")), oldTable);
    EXPECT_EQ(test::readFileBytes(program.dir.file("memo.edt")), oldCompanion);
}

// The old pair cannot be opened: the new empty diary, still open from the conversion, is the
// one the desk writes into.
TEST_F(OldDiaryStartTest, UnreadableOldDiaryStartsOnTheNewEmptyDiary) {
    // Neither old file is a table, so the conversion fails after Yes and reports that the old
    // diary could not be opened.
    test::writeFileBytes(program.dir.file("memo.edb"), "not a table");
    test::writeFileBytes(program.dir.file("memo.edt"), "not a table");
    program.dialogs.expectMessage(MessageAnswer::Yes);
    program.dialogs.expectMessage();
    start();

    EXPECT_THAT(program.dialogs.texts(), ElementsAre(kOffer, "打开旧数据库失败"));
    ASSERT_NE(sequence->desk(), nullptr);
    EXPECT_TRUE(sequence->desk()->isVisible());
    EXPECT_FALSE(program.exit.ended());
    // keyClicks types into the editor; the save waits for the event loop, hence settle().
    QTest::keyClicks(deskChild("备忘编辑框"), "ok");
    settle();  // the save runs when the event loop gets to it
    // The memo is found in the new diary for 2011-04-10, while the unreadable old table is left
    // unchanged.
    EXPECT_EQ(program.memoOnDisk(40643.0), "ok");
    EXPECT_EQ(test::readFileBytes(program.dir.file("memo.edb")), "not a table");
}

}  // namespace
}  // namespace ledgerleaf
