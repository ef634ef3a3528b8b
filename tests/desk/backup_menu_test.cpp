// The skin's backup menu: its two entries, opening the backup folder, and the restore of a
// chosen backup (confirmation, the backup's password, the current diary backed up first).
#include <gmock/gmock.h>

#include <QContextMenuEvent>
#include <QMenu>

#include "core/utf8_path.h"
#include "desk/backup_menu.h"
#include "desk_test_base.h"
#include "store/backup_folder.h"
#include "store/backup_writer.h"

namespace ledgerleaf {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class BackupMenuTest : public test::DeskTestBase {
  protected:
    // Builds the desk with openFolder replaced by a recorder that always reports success, so
    // opening the backup folder only adds the path to openedFolders. encryptedAtStart is passed
    // through to the desk.
    void openMenuDesk(bool encryptedAtStart = false) {
        DeskServices services{program.db, program.dialogs, program.clock, program.exit,
                              program.dir.path()};
        services.encryptedAtStart = encryptedAtStart;
        services.openFolder = [this](const fs::path& folder) {
            openedFolders.push_back(folder);
            return true;
        };
        desk = std::make_unique<DeskWindow>(services);
        desk->show();
        test::settle();
    }
    fs::path root() const { return backupRootOf(program.dir.path()); }
    // A backup of the diary as it is now, filed under `day`.
    void takeBackup(double day) {
        BackupRequest r;
        r.tableFile = program.dir.file("ledgerleaf.edb");
        r.backupRoot = root();
        r.now = day;
        r.rotate = false;
        ASSERT_TRUE(writeBackup(r));
    }
    // Names come in the order listBackupFolders gives, which the checks below expect to be newest
    // first.
    std::vector<std::string> backupNames() const {
        std::vector<std::string> names;
        for (const BackupEntry& b : listBackupFolders(root()))
            names.push_back(utf8FromPath(b.folder.filename()));
        return names;
    }
    // Opens a folder as a diary of its own with KdfParams{1, 8192} and counts its records; -1
    // means the diary did not open.
    int recordsIn(const fs::path& folder) {
        RecordFacility facility(folder, KdfParams{1, 8u << 10});
        MemoDatabase db(facility, folder);
        return db.db_open() ? db.record_count() : -1;
    }
    // Right-clicks the skin and returns the menu that opened.
    QMenu* rightClickSkin() {
        QWidget* skin = child<QWidget>("界面模板图片框");
        // The click lands at (6, 300) in the skin, with the global position derived from it, and
        // the menu is then taken from the desk's backup menu.
        const QPoint at(6, 300);
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, skin->mapToGlobal(at));
        QCoreApplication::sendEvent(skin, &click);
        test::settle();
        return desk->backupMenu().menu();
    }
    void chooseRestore() {
        QMenu* menu = rightClickSkin();
        ASSERT_NE(menu, nullptr);
        // The second entry is the restore; the first opens the folder and the third merges another
        // diary.
        menu->actions()[1]->trigger();
        test::settle();
    }
    // A replaced diary is renamed in the program folder with the 替换前- suffix followed by more
    // text, so finding any such name means a restore went ahead.
    bool keptAside() const {
        for (const auto& item : fs::directory_iterator(program.dir.path()))
            if (utf8FromPath(item.path().filename()).starts_with("ledgerleaf.edb.替换前-"))
                return true;
        return false;
    }

    std::vector<fs::path> openedFolders;
};

TEST_F(BackupMenuTest, SkinMenuHasItsEntriesAndOpensTheBackupFolder) {
    addDay(day(2011, 4, 1), "一");
    takeBackup(day(2011, 4, 5));
    openMenuDesk();
    // A right press on the skin does not move the window.
    QWidget* skin = child<QWidget>("界面模板图片框");
    const QPoint before = desk->pos();
    QTest::mousePress(skin, Qt::RightButton, {}, QPoint(6, 300));
    QTest::mouseMove(skin, QPoint(80, 360));
    QTest::mouseRelease(skin, Qt::RightButton, {}, QPoint(80, 360));
    EXPECT_EQ(desk->pos(), before);

    QMenu* menu = rightClickSkin();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("打开备份文件夹"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("从备份恢复…"));
    EXPECT_EQ(menu->actions()[2]->text(), QStringLiteral("合并另一份日记…"));
    // The first entry reaches openFolder with the backup root and raises no dialog.
    menu->actions()[0]->trigger();
    test::settle();
    EXPECT_THAT(openedFolders, ElementsAre(root()));
    EXPECT_TRUE(program.dialogs.shown().empty());
}

TEST_F(BackupMenuTest, RestoreWithYesBacksUpTheDiaryReplacesItAndReloadsTheDay) {
    addDay(day(2011, 4, 3), "备份里的三号");
    addDay(day(2011, 4, 10), "备份里的今天");
    takeBackup(day(2011, 4, 5));
    // After the backup, today's memo is changed and a new day is added, so the backup differs from
    // the current diary in both ways.
    ASSERT_TRUE(program.db.find_day(day(2011, 4, 10)));
    ASSERT_TRUE(program.db.write_field(kFieldMemo, std::string("现在的今天")));
    addDay(day(2011, 4, 8), "备份之后写的");
    openMenuDesk();
    ASSERT_EQ(editor()->toPlainText(), QStringLiteral("现在的今天"));

    // The restore takes three dialogs in order: the number of the backup from the listed choices,
    // a Yes to confirm, and the closing message.
    program.dialogs.expectInput("1");
    program.dialogs.expectMessage(MessageAnswer::Yes);
    program.dialogs.expectMessage();
    chooseRestore();
    ASSERT_EQ(program.dialogs.shown().size(), 3u);
    // The list gives each backup a number, its date and how many days hold a memo.
    EXPECT_THAT(program.dialogs.shown()[0].text, HasSubstr("1. 2011年4月5日    有备忘 2 天"));
    EXPECT_THAT(program.dialogs.shown()[2].text, HasSubstr("已从2011年4月5日的备份恢复日记"));
    EXPECT_FALSE(program.exit.ended());

    // The records are the backup's, on disk and on the desk, still on the same day.
    EXPECT_EQ(program.recordsOnDisk(), 2);
    EXPECT_EQ(program.memoOnDisk(day(2011, 4, 10)), "备份里的今天");
    EXPECT_EQ(program.memoOnDisk(day(2011, 4, 8)), "<no record>");
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("备份里的今天"));
    EXPECT_EQ(monthList()->count(), 2);
    EXPECT_EQ(program.db.record_count(), 2);
    // The diary as it was went into a backup first, and its pair is kept aside.
    ASSERT_THAT(backupNames(), ElementsAre("2011-04-10", "2011-04-05"));
    EXPECT_EQ(recordsIn(root() / "2011-04-10"), 3);
    EXPECT_TRUE(keptAside());

    // The desk goes on with the restored diary.
    editor()->moveCursor(QTextCursor::End);
    test::typeText(editor(), QStringLiteral("！"));
    EXPECT_EQ(program.memoOnDisk(day(2011, 4, 10)), "备份里的今天！");
}

TEST_F(BackupMenuTest, ARestoredDiaryThatDoesNotOpenIsReportedAndNothingIsLost) {
    // A backup whose files are sound but whose diary does not open: a day outside the
    // calendar's range makes it damaged only once it is opened as the diary.
    addDay(day(2011, 4, 3), "备份里的");
    ASSERT_TRUE(program.db.find_day(day(2011, 4, 3)));
    // The bad date is written only for the backup and set back right after it, so the current
    // diary still opens.
    ASSERT_TRUE(program.facility.write(kFieldDate, FieldValue(-1.0e7)));
    takeBackup(day(2011, 4, 5));
    ASSERT_TRUE(program.facility.write(kFieldDate, FieldValue(day(2011, 4, 3))));
    addDay(day(2011, 4, 8), "现在写的");
    openMenuDesk();

    program.dialogs.expectInput("1");
    program.dialogs.expectMessage(MessageAnswer::Yes);
    program.dialogs.expectMessage();
    chooseRestore();
    ASSERT_EQ(program.dialogs.shown().size(), 3u);
    EXPECT_THAT(program.dialogs.shown()[2].text, HasSubstr("已从备份恢复，但日记未能打开（"));
    // A restored diary that does not open ends the program.
    EXPECT_TRUE(program.exit.ended());

    // The diary that was replaced is kept aside whole (and went into a backup first).
    const fs::path aside = program.dir.file("aside");
    fs::create_directory(aside);
    // The kept-aside pair carries suffixed names, so both files are copied into a folder under
    // their plain names to open them as a diary.
    for (const auto& item : fs::directory_iterator(program.dir.path())) {
        const std::string name = utf8FromPath(item.path().filename());
        for (const char* file : {"ledgerleaf.edb", "ledgerleaf.edt"})
            if (name.starts_with(std::string(file) + ".替换前-"))
                fs::copy_file(item.path(), aside / file);
    }
    EXPECT_EQ(recordsIn(aside), 2);
    ASSERT_THAT(backupNames(), ElementsAre("2011-04-10", "2011-04-05"));
    // The backup of the replaced diary holds its two records.
    EXPECT_EQ(recordsIn(root() / "2011-04-10"), 2);
}

TEST_F(BackupMenuTest, NoCancelOrAnUnknownNumberChangesNothing) {
    addDay(day(2011, 4, 3), "备份里的");
    takeBackup(day(2011, 4, 5));
    addDay(day(2011, 4, 8), "之后写的");
    openMenuDesk();
    struct Case {
        const char* name;
        std::function<void(ScriptedDialogs&)> answers;
        // The number of dialogs each case should raise before it stops.
        std::size_t boxes;
    };
    const Case cases[] = {
        {"No",
         [](ScriptedDialogs& d) {
             d.expectInput("1");
             d.expectMessage(MessageAnswer::No);
         },
         2},
        {"Cancel", [](ScriptedDialogs& d) { d.expectInputCancel(); }, 1},
        {"unknown number",
         [](ScriptedDialogs& d) {
             // Only one backup exists, so 2 is not in the list and draws one message.
             d.expectInput("2");
             d.expectMessage();
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        program.dialogs.clear();
        c.answers(program.dialogs);
        chooseRestore();
        EXPECT_EQ(program.dialogs.shown().size(), c.boxes);
        // Zero pending means every scripted answer was used and none is left over.
        EXPECT_EQ(program.dialogs.pending(), 0u);
        EXPECT_EQ(program.recordsOnDisk(), 2);
        // No new backup was taken and nothing was kept aside, so the diary was left untouched.
        EXPECT_THAT(backupNames(), ElementsAre("2011-04-05"));
        EXPECT_FALSE(keptAside());
        EXPECT_EQ(program.db.record_count(), 2);
    }
}

TEST_F(BackupMenuTest, AProtectedBackupAsksItsPasswordAndAWrongOneReplacesNothing) {
    addDay(day(2011, 4, 10), "上了锁的今天");
    ASSERT_TRUE(program.facility.set_password("旧锁"));
    takeBackup(day(2011, 4, 5));
    // The backup is sealed with 旧锁, while the current diary is left without a password and then
    // changed.
    ASSERT_TRUE(program.facility.set_password(""));
    ASSERT_TRUE(program.db.find_day(day(2011, 4, 10)));
    ASSERT_TRUE(program.db.write_field(kFieldMemo, std::string("没有锁的今天")));
    openMenuDesk();

    program.dialogs.expectInput("1");
    program.dialogs.expectMessage(MessageAnswer::Yes);
    // The password prompt comes after the confirmation, so a wrong one is met only after Yes.
    program.dialogs.expectInput("错的");
    program.dialogs.expectMessage();
    chooseRestore();
    ASSERT_EQ(program.dialogs.shown().size(), 4u);
    // A protected backup is listed as such in place of its memo count.
    EXPECT_THAT(program.dialogs.shown()[0].text, HasSubstr("1. 2011年4月5日    有密码保护"));
    EXPECT_EQ(program.dialogs.shown()[3].text, "备份的密码错误，日记未作改动。");
    EXPECT_EQ(program.memoOnDisk(day(2011, 4, 10)), "没有锁的今天");
    EXPECT_THAT(backupNames(), ElementsAre("2011-04-05"));
    EXPECT_FALSE(keptAside());

    program.dialogs.clear();
    program.dialogs.expectInput("1");
    program.dialogs.expectMessage(MessageAnswer::Yes);
    program.dialogs.expectInput("旧锁");
    program.dialogs.expectMessage();
    chooseRestore();
    EXPECT_EQ(program.dialogs.pending(), 0u);
    EXPECT_FALSE(program.exit.ended());
    // The restored diary now needs the backup's password to read, and the 已锁图片框 label below shows
    // that the desk knows it.
    EXPECT_EQ(program.memoOnDisk(day(2011, 4, 10), std::string("旧锁")), "上了锁的今天");
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("上了锁的今天"));
    EXPECT_TRUE(child<QLabel>("已锁图片框")->isVisible());
    EXPECT_FALSE(child<QLabel>("未锁图片框")->isVisible());
    EXPECT_THAT(backupNames(), ElementsAre("2011-04-10", "2011-04-05"));
    // The backup taken before this restore holds the single record of the diary being replaced.
    EXPECT_EQ(recordsIn(root() / "2011-04-10"), 1);
}

}  // namespace
}  // namespace ledgerleaf
