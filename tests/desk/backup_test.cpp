// The diary's backups seen from the desk: the daily backup after the desk opens, its failure
// in the save status label, the backup before the hidden clear and before a password change.
#include <gmock/gmock.h>

#include <QElapsedTimer>
#include <QPushButton>
#include <QThread>

#include "core/utf8_path.h"
#include "desk_test_base.h"
#include "store/backup_folder.h"
#include "store/backup_restore.h"

namespace ledgerleaf {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

class BackupTest : public test::DeskTestBase {
  protected:
    // A desk as the program opens it: with the daily backup.
    void openDesk() {
        DeskServices services{program.db, program.dialogs, program.clock, program.exit,
                              program.dir.path()};
        services.computerName = computer;
        services.dailyBackups = true;
        desk = std::make_unique<DeskWindow>(services);
        desk->show();
        test::settle();
    }
    fs::path root() const { return backupRootOf(program.dir.path()); }
    std::vector<std::string> backupNames() const {
        std::vector<std::string> names;
        for (const BackupEntry& b : listBackupFolders(root()))
            names.push_back(ledgerleaf::utf8FromPath(b.folder.filename()));
        return names;
    }
    // Lets the daily backup's worker finish and its result arrive.
    void waitForDaily(const std::function<bool()>& done, int milliseconds = 20000) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < milliseconds) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        test::settle();
    }
    int recordsIn(const fs::path& folder, const std::optional<std::string>& password) {
        RecordFacility facility(folder, KdfParams{1, 8u << 10});
        MemoDatabase db(facility, folder);
        return db.db_open(password) ? db.record_count() : -1;
    }
    QLabel* saveStatus() const { return child<QLabel>("备忘状态栏标签"); }

    std::string computer;  // the computer's name the desk is given
};

TEST_F(BackupTest, DeskOpeningTakesTodaysBackupOnceAndTheDeskStaysUsable) {
    addDay(day(2011, 4, 9), "昨天的日记");
    openDesk();
    waitForDaily([&] { return !backupNames().empty(); });
    EXPECT_THAT(backupNames(), ElementsAre("2011-04-10"));
    EXPECT_EQ(recordsIn(root() / "2011-04-10", std::nullopt), 1);
    EXPECT_FALSE(saveStatus()->isVisible());

    // Typing goes on; a second desk the same day takes no second daily backup.
    test::typeText(editor(), QStringLiteral("今天"));
    desk.reset();
    openDesk();
    waitForDaily([] { return false; }, 1500);  // time for a worker, if one started
    EXPECT_THAT(backupNames(), ElementsAre("2011-04-10"));

    // The next day it does.
    desk.reset();
    program.clock.setNow(2011, 4, 11, 8, 0, 0);
    openDesk();
    waitForDaily([&] { return backupNames().size() == 2; });
    EXPECT_THAT(backupNames(), ElementsAre("2011-04-11", "2011-04-10"));
    EXPECT_EQ(recordsIn(root() / "2011-04-11", std::nullopt), 2);
}

// What is written after today's backup is backed up again as the desk closes; a close after
// nothing was written takes no backup. The folders carry the computer's name.
TEST_F(BackupTest, ClosingAfterWritingRefreshesTodaysBackupAndAQuietCloseTakesNone) {
    computer = "PC-A";
    addDay(day(2011, 4, 9), "昨天的日记");
    openDesk();
    waitForDaily([&] { return !backupNames().empty(); });
    ASSERT_THAT(backupNames(), ElementsAre("2011-04-10 PC-A"));
    child<QPushButton>("关闭程序按钮")->click();
    EXPECT_THAT(backupNames(), ElementsAre("2011-04-10 PC-A"));

    // A second desk the same day: today's backup exists; what is typed is backed up at close.
    desk.reset();
    openDesk();
    test::typeText(editor(), QStringLiteral("今天写的"));
    child<QPushButton>("关闭程序按钮")->click();
    ASSERT_THAT(backupNames(), ElementsAre("2011-04-10_2 PC-A", "2011-04-10 PC-A"));
    RecordFacility facility(root() / "2011-04-10_2 PC-A", KdfParams{1, 8u << 10});
    MemoDatabase backup(facility, root() / "2011-04-10_2 PC-A");
    ASSERT_TRUE(backup.db_open());
    ASSERT_TRUE(backup.find_day(day(2011, 4, 10)));
    EXPECT_EQ(backup.read_memo(), "今天写的");
}

TEST_F(BackupTest, TypingWhileTheDailyBackupCopiesIsSavedAndTheBackupHoldsOneMomentWhole) {
    // A picture that does not compress and is large enough that the copy takes many slices of
    // the event loop, so that the keystrokes below fall between them.
    Bytes picture(std::size_t{16} << 20);
    std::uint32_t bits = 7;
    for (auto& b : picture)
        b = static_cast<std::uint8_t>((bits = bits * 1664525u + 1013904223u) >> 24);
    addDay(day(2011, 4, 1), "大图", picture, "png");
    addDay(day(2011, 4, 10), "今天：");
    openDesk();
    editor()->moveCursor(QTextCursor::End);
    std::string typed = "今天：";
    int whileBackingUp = 0;
    for (int keys = 0; backupNames().empty() && keys < 1000; ++keys) {
        if (fs::exists(root() / "2011-04-10.partial"))
            ++whileBackingUp;
        test::typeText(editor(), QStringLiteral("字"));
        typed += "字";
    }
    waitForDaily([&] { return !backupNames().empty(); });
    EXPECT_GT(whileBackingUp, 1);  // keystrokes came while the backup was being taken
    // Every keystroke was saved.
    EXPECT_EQ(program.memoOnDisk(day(2011, 4, 10)), typed);
    // The backup opens (its two files belong together) and holds the diary as it was at one
    // keystroke.
    RecordFacility facility(root() / "2011-04-10", KdfParams{1, 8u << 10});
    MemoDatabase backup(facility, root() / "2011-04-10");
    ASSERT_TRUE(backup.db_open());
    EXPECT_EQ(backup.record_count(), 2);
    ASSERT_TRUE(backup.find_day(day(2011, 4, 10)));
    const std::string held = backup.read_memo();
    EXPECT_TRUE(held.starts_with("今天：") && typed.starts_with(held)) << held;
    ASSERT_TRUE(backup.find_day(day(2011, 4, 1)));
    EXPECT_EQ(backup.read_picture(), picture);
}

TEST_F(BackupTest, FailedDailyBackupIsShownInTheSaveStatusLabelUntilTheNextEdit) {
    test::writeFileBytes(root(), "a file where the backup folder should be");
    openDesk();
    waitForDaily([&] { return saveStatus()->isVisible(); });
    ASSERT_TRUE(saveStatus()->isVisible());
    EXPECT_TRUE(saveStatus()->text().startsWith(QStringLiteral("今日备份失败：")))
        << saveStatus()->text().toStdString();
    EXPECT_TRUE(program.dialogs.shown().empty());
    test::typeText(editor(), QStringLiteral("照常保存"));
    EXPECT_EQ(saveStatus()->text(),
              QStringLiteral("文字和图片的编辑动作均会即时保存，无需人工干预"));
    EXPECT_EQ(program.memoOnDisk(day(2011, 4, 10)), "照常保存");
}

TEST_F(BackupTest, HiddenClearTakesABackupFirstAndRestoringItBringsTheRecordsBack) {
    addDay(day(2011, 4, 1), "一");
    addDay(day(2011, 4, 2), "二");
    openDesk();
    waitForDaily([&] { return !backupNames().empty(); });
    addDay(day(2011, 4, 3), "三，在今天的备份之后写的");
    program.dialogs.expectMessage(MessageAnswer::Yes);
    program.dialogs.expectMessage();
    QTest::mouseDClick(child("数据库情况状态栏"), Qt::LeftButton);
    ASSERT_EQ(program.dialogs.shown().size(), 2u);
    EXPECT_EQ(program.dialogs.shown()[1].text, "数据库现已被清空！");
    EXPECT_EQ(program.db.record_count(), 0);
    ASSERT_THAT(backupNames(), ElementsAre("2011-04-10_2", "2011-04-10"));

    desk.reset();
    program.facility.close_all();
    const auto newest = newestSoundBackup(root(), program.clock.today(), std::nullopt);
    ASSERT_TRUE(newest);
    ASSERT_TRUE(
        restoreBackup(newest->backup, program.dir.file("ledgerleaf.edb"), program.clock.now()));
    EXPECT_EQ(program.recordsOnDisk(), 3);
    EXPECT_EQ(program.memoOnDisk(day(2011, 4, 3)), "三，在今天的备份之后写的");
}

TEST_F(BackupTest, SettingAPasswordSealsEveryBackupUnderItAndSaysHowManyWereKept) {
    addDay(day(2011, 4, 1), "只给自己看");
    openDesk();
    waitForDaily([&] { return !backupNames().empty(); });
    addDay(day(2011, 4, 2), "第二篇");
    program.dialogs.expectInput("锁");
    program.dialogs.expectMessage();
    QTest::mouseDClick(child("未锁图片框"), Qt::LeftButton);
    ASSERT_EQ(program.dialogs.shown().size(), 2u);
    EXPECT_EQ(program.dialogs.shown()[1].text, "数据库加密成功");
    // The daily backup and the one taken right before the password was set.
    ASSERT_THAT(backupNames(), ElementsAre("2011-04-10_2", "2011-04-10"));
    EXPECT_EQ(recordsIn(root() / "2011-04-10_2", std::string("锁")), 2);
    EXPECT_EQ(recordsIn(root() / "2011-04-10", std::string("锁")), 1);
    EXPECT_EQ(recordsIn(root() / "2011-04-10", std::nullopt), -1);
    for (const auto& item : fs::recursive_directory_iterator(root())) {
        if (item.is_regular_file()) {
            EXPECT_EQ(test::readFileBytes(item.path()).find("只给自己看"), std::string::npos)
                << item.path();
        }
    }
    EXPECT_TRUE(saveStatus()->isVisible());
    EXPECT_EQ(saveStatus()->text(), QStringLiteral("已有的备份已改用新密码保护，保留了 2 个。"));
}

}  // namespace
}  // namespace ledgerleaf
