// A start on a damaged diary with backups beside it: the question, Yes restores the newest
// backup that opens and keeps the damaged pair aside, No gives the error report as before, and
// with no usable backup the start says so.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "app/cover_window.h"
#include "app/start_sequence.h"
#include "desk/desk_window.h"
#include "desk_fixture.h"
#include "platform/widgets/sorted_list_box.h"
#include "store/backup_folder.h"
#include "store/backup_writer.h"
#include "temp_dir.h"

namespace ledgerleaf {
namespace {

namespace fs = std::filesystem;
using test::settle;

const std::string kGarbage = "no longer a diary: the disk lost these sectors\n";
const std::string kQuestion =
    "日记数据库文件已损坏，无法打开。是否从最近的备份（2011年4月9日）恢复？";

std::string guardName() {
    static int n = 0;
    return "ledgerleaf-restore-test-" + std::to_string(QCoreApplication::applicationPid()) + "-" +
           std::to_string(++n);
}

class DamagedDiaryRestoreTest : public ::testing::Test {
  protected:
    // A diary of two days with a backup from yesterday (and, with a password, protected);
    // then its companion file is destroyed.
    void damagedDiaryWithBackup(const std::optional<std::string>& password = {}) {
        program.createAndOpen();
        ASSERT_TRUE(program.db.add_day(program.clock.today() - 2, "前天", {}));
        ASSERT_TRUE(program.db.add_day(program.clock.today() - 1, "昨天", {}));
        if (password) {
            ASSERT_TRUE(program.facility.set_password(*password));
        }
        const BackupResult r =
            writeBackup({program.dir.file("ledgerleaf.edb"), root(), program.clock.today() - 1});
        ASSERT_TRUE(r) << r.error;
        program.facility.close_all();
        test::writeFileBytes(program.dir.file("ledgerleaf.edt"), kGarbage);
    }
    void start() {
        services = std::make_unique<AppServices>(AppServices{program.dir.path(), program.dialogs,
                                                             program.clock, program.exit,
                                                             program.facility, program.db, name});
        sequence = std::make_unique<StartSequence>(*services, cover);
        sequence->run();
        settle();
    }
    fs::path root() const { return backupRootOf(program.dir.path()); }

    std::string name = guardName();
    test::ProgramFixture program;
    CoverWindow cover;
    std::unique_ptr<AppServices> services;
    std::unique_ptr<StartSequence> sequence;
};

TEST_F(DamagedDiaryRestoreTest, YesRestoresTheBackupKeepsTheDamagedPairAsideAndOpensTheDesk) {
    damagedDiaryWithBackup();
    program.dialogs.expectMessage(MessageAnswer::Yes);
    program.dialogs.expectMessage();
    start();
    ASSERT_GE(program.dialogs.shown().size(), 2u);
    EXPECT_EQ(program.dialogs.shown()[0].text, kQuestion);
    EXPECT_EQ(program.dialogs.shown()[0].title, "注意！");
    EXPECT_THAT(program.dialogs.unexpected(), ::testing::IsEmpty());
    EXPECT_FALSE(program.exit.ended());
    ASSERT_NE(sequence->desk(), nullptr);
    EXPECT_EQ(program.db.record_count(), 2);
    EXPECT_EQ(test::readFileBytes(program.dir.file("ledgerleaf.edt.损坏-20110410-093000")),
              kGarbage);
    EXPECT_TRUE(fs::exists(program.dir.file("ledgerleaf.edb.损坏-20110410-093000")));
}

// A protected backup is checked whole with its password, asked after Yes, before it is put in
// place; the right one opens the desk at once, a wrong one changes nothing and the start ends
// with the error report as before.
class ProtectedBackupRestoreTest : public DamagedDiaryRestoreTest,
                                   public ::testing::WithParamInterface<const char*> {};

TEST_P(ProtectedBackupRestoreTest, IsCheckedWithItsPasswordBeforeItIsPutInPlace) {
    const std::string typed = GetParam();
    const bool right = typed == "密码";
    damagedDiaryWithBackup(std::string("密码"));
    program.dialogs.expectMessage(MessageAnswer::Yes);
    program.dialogs.expectInput(typed);
    program.dialogs.expectMessage();
    if (!right)
        program.dialogs.expectErrorReport();
    start();
    ASSERT_GE(program.dialogs.shown().size(), 3u);
    EXPECT_EQ(program.dialogs.shown()[0].text, kQuestion);
    EXPECT_EQ(program.dialogs.shown()[2].text.rfind(right ? "已从" : "从备份恢复失败", 0), 0u)
        << program.dialogs.shown()[2].text;
    EXPECT_THAT(program.dialogs.unexpected(), ::testing::IsEmpty());
    if (right) {
        ASSERT_NE(sequence->desk(), nullptr);
        EXPECT_TRUE(sequence->encryptedAtStart());
        EXPECT_EQ(program.db.record_count(), 2);
    } else {
        EXPECT_TRUE(program.exit.ended());
        EXPECT_EQ(test::readFileBytes(program.dir.file("ledgerleaf.edt")), kGarbage);
    }
}

INSTANTIATE_TEST_SUITE_P(Passwords, ProtectedBackupRestoreTest, ::testing::Values("密码", "错的"));

// A backup whose companion was cut in its last page, and one whose companion is empty (which
// passed the password check before), are never offered: the start says no backup can be used.
class CutBackupTest : public DamagedDiaryRestoreTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CutBackupTest, IsNeverOfferedNorPutInPlace) {
    const bool empty = GetParam();
    damagedDiaryWithBackup(std::string("密码"));
    const fs::path backupEdt = root() / "2011-04-09" / "ledgerleaf.edt";
    const std::string edt = test::readFileBytes(backupEdt);
    test::writeFileBytes(backupEdt, empty ? std::string() : edt.substr(0, edt.size() - 4096));
    program.dialogs.expectMessage();
    program.dialogs.expectErrorReport();
    start();
    ASSERT_GE(program.dialogs.shown().size(), 1u);
    EXPECT_EQ(program.dialogs.shown()[0].text,
              "日记数据库文件已损坏，无法打开；备份文件夹“备份”中也没有可以打开的备份。");
    EXPECT_EQ(test::readFileBytes(program.dir.file("ledgerleaf.edt")), kGarbage);
}

INSTANTIATE_TEST_SUITE_P(Cuts, CutBackupTest, ::testing::Values(false, true));

TEST_F(DamagedDiaryRestoreTest, NoLeavesThePairAndEndsWithTheErrorReportAsBefore) {
    damagedDiaryWithBackup();
    program.dialogs.expectMessage(MessageAnswer::No);
    program.dialogs.expectErrorReport();
    start();
    ASSERT_EQ(program.dialogs.shown().size(), 2u);
    EXPECT_EQ(program.dialogs.shown()[0].text, kQuestion);
    EXPECT_EQ(program.dialogs.shown()[1].kind, ShownBox::Kind::Error);
    EXPECT_TRUE(program.exit.ended());
    EXPECT_EQ(program.exit.code(), -1);
    EXPECT_EQ(test::readFileBytes(program.dir.file("ledgerleaf.edt")), kGarbage);
}

TEST_F(DamagedDiaryRestoreTest, WithNoBackupThatOpensTheStartSaysSoAndEndsAsBefore) {
    damagedDiaryWithBackup();
    test::writeFileBytes(root() / "2011-04-09" / "ledgerleaf.edb", kGarbage);
    program.dialogs.expectMessage();
    program.dialogs.expectErrorReport();
    start();
    ASSERT_EQ(program.dialogs.shown().size(), 2u);
    EXPECT_EQ(program.dialogs.shown()[0].text,
              "日记数据库文件已损坏，无法打开；备份文件夹“备份”中也没有可以打开的备份。");
    EXPECT_EQ(program.dialogs.shown()[1].kind, ShownBox::Kind::Error);
    EXPECT_TRUE(program.exit.ended());
    EXPECT_EQ(test::readFileBytes(program.dir.file("ledgerleaf.edt")), kGarbage);
}

}  // namespace
}  // namespace ledgerleaf

namespace ledgerleaf {
namespace {

TEST_F(DamagedDiaryRestoreTest, OldDiaryIsBackedUpBeforeItsConversion) {
    {
        RecordFacility maker(program.dir.path(), KdfParams{1, 8u << 10});
        ASSERT_TRUE(maker.create(
            "memo", {{kFieldDate, FieldType::DateTime, 20}, {kFieldMemo, FieldType::Memo, 20}}));
        ASSERT_TRUE(maker.open("memo"));
        ASSERT_TRUE(maker.add_record({40643.0, std::string("旧版写的今天")}));
        maker.close_all();
    }
    program.dialogs.expectMessage(MessageAnswer::Yes);
    program.dialogs.expectMessage();
    start();
    ASSERT_NE(sequence->desk(), nullptr);
    const fs::path copy = root() / "2011-04-10";
    RecordFacility reader(copy, KdfParams{1, 8u << 10});
    ASSERT_TRUE(reader.open("memo"));
    EXPECT_EQ(reader.record_count(), 1);
    EXPECT_EQ(std::get<std::string>(reader.read(kFieldMemo)), "旧版写的今天");
    // The old pair's backup is no backup of the memo database.
    EXPECT_TRUE(listBackupFolders(root()).empty() ||
                listBackupFolders(root()).front().folder.filename() != "2011-04-10");
}

}  // namespace
}  // namespace ledgerleaf
