// The start of the program on a diary that a crash or damage left behind: a crash in the
// middle of a commit never costs the password entry, and damage is never taken for a wrong
// password nor shown as a sound diary.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QLineEdit>
#include <QPushButton>

#include "app/cover_window.h"
#include "app/start_sequence.h"
#include "core/utf8_path.h"
#include "crash_images.h"
#include "desk/desk_window.h"
#include "desk_fixture.h"
#include "fault_vfs.h"
#include "store/backup_writer.h"
#include "store/table_format.h"

namespace ledgerleaf {
namespace {

using test::ProgramFixture;
using test::settle;
using ::testing::IsEmpty;

constexpr double kDay = 40643;  // 2011-04-10, the fixture's today

std::string uniqueGuardName() {
    static int n = 0;
    return "ledgerleaf-damage-test-" + std::to_string(QCoreApplication::applicationPid()) + "-" +
           std::to_string(++n);
}

// Overwrites the first page of a table's b-tree in a closed SQLite file with garbage.
void spoilTable(const std::filesystem::path& file, const char* table) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(utf8FromPath(file).c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE name = ?1", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, table, -1, SQLITE_TRANSIENT);
    const int page = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
    sqlite3_finalize(st);
    sqlite3_close(db);
    ASSERT_GT(page, 1);
    std::string bytes = test::readFileBytes(file);
    const std::size_t at = static_cast<std::size_t>(page - 1) * 4096;
    ASSERT_LE(at + 4096, bytes.size());
    for (std::size_t i = 8; i < 4096; ++i)
        bytes[at + i] = static_cast<char>(0xA5 ^ i);
    test::writeFileBytes(file, bytes);
}

class DamagedStartTest : public ::testing::Test {
  protected:
    DamagedStartTest() { test::FaultVfs::install(); }

    void start() {
        services = std::make_unique<AppServices>(
            AppServices{program.dir.path(), program.dialogs, program.clock, program.exit,
                        program.facility, program.db, uniqueGuardName()});
        sequence = std::make_unique<StartSequence>(*services, cover);
        sequence->run();
        settle();
    }

    void typePassword(const char* password) {
        cover.passwordEdit()->setText(QString::fromUtf8(password));
        cover.confirmButton()->click();
        settle();
    }

    // A protected diary with one day, closed.
    void writeProtectedDiary() {
        program.createAndOpen();
        ASSERT_TRUE(program.db.add_day(kDay, "四月十日", Bytes(3000, 4), "jpg"));
        ASSERT_TRUE(program.facility.set_password("秘密"));
        program.facility.close_all();
    }

    ProgramFixture program;
    CoverWindow cover;
    std::unique_ptr<AppServices> services;
    std::unique_ptr<StartSequence> sequence;
};

TEST_F(DamagedStartTest, CrashInTheMiddleOfACommitStillAsksForThePassword) {
    writeProtectedDiary();
    ASSERT_TRUE(program.db.db_open("秘密"));
    const auto images = test::imagesAtEverySync(program.dir.path(), [&] {
        EXPECT_TRUE(program.db.add_day(kDay + 1, "四月十一日", {}, ""));
    });
    program.facility.close_all();
    // A kill while the change was half written into both files.
    const auto crash = std::find_if(images.begin(), images.end(), test::holdsHotJournal);
    ASSERT_NE(crash, images.end());
    test::restoreImage(program.dir.path(), *crash);

    start();
    EXPECT_THAT(program.dialogs.shown(), IsEmpty());
    EXPECT_TRUE(sequence->encryptedAtStart());
    EXPECT_TRUE(cover.passwordEdit()->isVisible());
    typePassword("秘密");
    EXPECT_THAT(program.dialogs.shown(), IsEmpty());
    ASSERT_NE(sequence->desk(), nullptr);
    EXPECT_TRUE(sequence->desk()->isVisible());
    EXPECT_FALSE(program.exit.ended());
    // The day added by the interrupted commit is either wholly there or not at all.
    ASSERT_TRUE(program.db.find_day(kDay));
    EXPECT_EQ(program.db.read_memo(), "四月十日");
    if (program.db.record_count() == 2) {
        ASSERT_TRUE(program.db.find_day(kDay + 1));
        EXPECT_EQ(program.db.read_memo(), "四月十一日");
    } else {
        EXPECT_EQ(program.db.record_count(), 1);
    }
}

TEST_F(DamagedStartTest, DamageBehindTheRightPasswordIsReportedAsDamage) {
    writeProtectedDiary();
    spoilTable(program.dir.file("ledgerleaf.edb"), "records");

    start();
    ASSERT_TRUE(cover.passwordEdit()->isVisible());
    // A wrong password is still just that, and the cover waits.
    program.dialogs.expectMessage();
    typePassword("不对");
    ASSERT_EQ(program.dialogs.shown().size(), 1u);
    EXPECT_EQ(program.dialogs.shown()[0].text, "密码错误，请重新输入或者退出程序");
    EXPECT_FALSE(program.exit.ended());

    // The right one finds the damage: said as such, and the program ends without the desk.
    program.dialogs.expectMessage();
    typePassword("秘密");
    ASSERT_EQ(program.dialogs.shown().size(), 2u);
    EXPECT_EQ(program.dialogs.shown()[1].text, "数据库文件已损坏，无法打开，程序将退出！");
    EXPECT_EQ(program.dialogs.shown()[1].title, "注意！");
    EXPECT_THAT(program.dialogs.unexpected(), IsEmpty());
    EXPECT_EQ(sequence->desk(), nullptr);
    EXPECT_FALSE(program.facility.has_current());
    EXPECT_TRUE(program.exit.ended());
    EXPECT_EQ(program.exit.code(), 0);
}

// The same damage with a backup beside it: once the password is accepted, the backup that
// checks whole with it is offered; Yes puts it in place and opens the desk. A backup cut short
// is never offered, and the start ends as above.
class DamageBehindPasswordTest : public DamagedStartTest,
                                 public ::testing::WithParamInterface<bool> {};

TEST_P(DamageBehindPasswordTest, IsOfferedASoundBackupAfterThePassword) {
    const bool backupCut = GetParam();
    writeProtectedDiary();
    const std::filesystem::path root = program.dir.file("备份");
    ASSERT_TRUE(writeBackup({program.dir.file("ledgerleaf.edb"), root, kDay - 1}));
    if (backupCut) {
        const auto edt = root / "2011-04-09" / "ledgerleaf.edt";
        const std::string bytes = test::readFileBytes(edt);
        test::writeFileBytes(edt, bytes.substr(0, bytes.size() - 4096));
    }
    spoilTable(program.dir.file("ledgerleaf.edb"), "records");
    start();
    ASSERT_TRUE(cover.passwordEdit()->isVisible());
    if (!backupCut) {
        program.dialogs.expectMessage(MessageAnswer::Yes);
        program.dialogs.expectMessage();
        typePassword("秘密");
        ASSERT_EQ(program.dialogs.shown().size(), 2u);
        EXPECT_EQ(program.dialogs.shown()[0].text,
                  "日记数据库文件已损坏，无法打开。是否从最近的备份（2011年4月9日）恢复？");
        EXPECT_THAT(program.dialogs.unexpected(), IsEmpty());
        ASSERT_NE(sequence->desk(), nullptr);
        EXPECT_EQ(program.db.record_count(), 1);
        EXPECT_FALSE(program.exit.ended());
    } else {
        program.dialogs.expectMessage();
        typePassword("秘密");
        ASSERT_EQ(program.dialogs.shown().size(), 1u);
        EXPECT_EQ(program.dialogs.shown()[0].text, "数据库文件已损坏，无法打开，程序将退出！");
        EXPECT_TRUE(program.exit.ended());
    }
}

INSTANTIATE_TEST_SUITE_P(Backups, DamageBehindPasswordTest, ::testing::Values(false, true));

TEST_F(DamagedStartTest, DamagedPlainDiaryEndsWithTheErrorReportBeforeTheDesk) {
    program.createAndOpen();
    ASSERT_TRUE(program.db.add_day(kDay, "四月十日", {}, ""));
    program.facility.close_all();
    spoilTable(program.dir.file("ledgerleaf.edb"), "records");
    const std::string edb = test::readFileBytes(program.dir.file("ledgerleaf.edb"));

    program.dialogs.expectErrorReport();
    start();
    ASSERT_EQ(program.dialogs.shown().size(), 1u);
    EXPECT_EQ(program.dialogs.shown()[0].kind, ShownBox::Kind::Error);
    EXPECT_EQ(program.dialogs.shown()[0].text, open_error::kDamaged);
    EXPECT_EQ(sequence->desk(), nullptr);
    EXPECT_TRUE(program.exit.ended());
    EXPECT_EQ(program.exit.code(), -1);
    EXPECT_EQ(test::readFileBytes(program.dir.file("ledgerleaf.edb")), edb);
}

}  // namespace
}  // namespace ledgerleaf
