// Judging a pair, restoring a backup in place of a damaged one, and re-sealing the backups
// when the diary's password is set or changed.
#include <gtest/gtest.h>

#include <algorithm>

#include "store/backup_folder.h"
#include "store/backup_reseal.h"
#include "store/backup_restore.h"
#include "store/backup_writer.h"
#include "store_fixture.h"

namespace ledgerleaf::test {
namespace {

namespace fs = std::filesystem;

constexpr double kToday = 46367;  // 2026-12-11
const std::string kSecret = "只写给自己看的一段话";

// Opens the pair in `folder` through a fresh facility and counts its records, or gives -1 when the
// open fails (wrong or missing password, damaged or missing files), so a failed open is never
// mistaken for an empty diary.
int recordsIn(const fs::path& folder, const std::optional<std::string>& password) {
    RecordFacility facility(folder, cheapKdf());
    MemoDatabase db(facility, folder);
    return db.db_open(password) ? db.record_count() : -1;
}

// Walks the whole tree but keeps only regular files, so folders are not counted and each backup
// pair adds two entries.
std::vector<fs::path> filesUnder(const fs::path& root) {
    std::vector<fs::path> files;
    for (const auto& item : fs::recursive_directory_iterator(root))
        if (item.is_regular_file())
            files.push_back(item.path());
    return files;
}

// Every test starts from a created, open diary holding 3 days; `days_` counts the days added so
// far.
class BackupRestoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(d.db.db_create());
        ASSERT_TRUE(d.db.db_open());
        addDays(3);
    }
    // Dates and memos continue from `days_`, so successive calls never reuse a date: SetUp adds
    // days 0 to 2, a later addDays(2) adds days 3 and 4.
    void addDays(int n) {
        for (int i = 0; i < n; ++i, ++days_)
            ASSERT_TRUE(d.db.add_day(46000 + days_, kSecret + std::to_string(days_),
                                     bytesOf("PICTURE" + kSecret), "jpg"));
    }
    // Expects a new folder to be written, not an unchanged one; the folder is returned either way.
    fs::path backup(double now) {
        const BackupResult r = writeBackup({d.edb(), root(), now});
        EXPECT_EQ(r.kind, BackupResult::Kind::Written) << r.error;
        return r.folder;
    }
    fs::path root() const { return backupRootOf(d.dir.path()); }

    DiaryFixture d;
    int days_ = 0;
};

// The order matters: sound and unprotected, then sound under a password (still Readable, though no
// password is given), then a companion of garbage or none at all (Damaged while the table file
// remains), and only with the table file gone Missing.
TEST_F(BackupRestoreTest, PairConditionTellsDamageFromAPasswordOrAMissingDiary) {
    d.facility.close_all();
    EXPECT_EQ(inspectPair(d.edb()), PairCondition::Readable);
    {
        RecordFacility f(d.dir.path(), cheapKdf());
        MemoDatabase db(f, d.dir.path());
        ASSERT_TRUE(db.db_open());
        ASSERT_TRUE(f.set_password("pw"));
    }
    EXPECT_EQ(inspectPair(d.edb()), PairCondition::Readable);  // protected, sound
    const std::string edt = readFileBytes(d.edt());
    writeFileBytes(d.edt(), "garbage, not a database");
    EXPECT_EQ(inspectPair(d.edb()), PairCondition::Damaged);
    fs::remove(d.edt());
    EXPECT_EQ(inspectPair(d.edb()), PairCondition::Damaged);
    fs::remove(d.edb());
    EXPECT_EQ(inspectPair(d.edb()), PairCondition::Missing);
}

// The backup at kToday - 1 holds 3 days and the one at kToday holds 5; the day added next is in no
// backup. The folder for the following day sorts newest by name but holds broken files, so the
// search must pass over it.
TEST_F(BackupRestoreTest, RestorePutsTheNewestReadableBackupInPlaceAndKeepsTheDamagedPairAside) {
    backup(kToday - 1);
    addDays(2);
    const fs::path newest = backup(kToday);
    addDays(1);
    const fs::path unreadable = root() / "2026-12-12";
    fs::create_directories(unreadable);
    writeFileBytes(unreadable / "ledgerleaf.edb", "broken");
    writeFileBytes(unreadable / "ledgerleaf.edt", "broken");
    d.facility.close_all();
    const std::string damagedEdb = "damaged table bytes";
    writeFileBytes(d.edb(), damagedEdb);
    writeFileBytes(d.dir.file("ledgerleaf.edb-journal"), "stale journal");

    // Asked as of the next day with no password, the search skips the broken newest folder and
    // gives the 5-day backup.
    const auto found = newestSoundBackup(root(), kToday + 1, std::nullopt);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->backup.folder, newest);
    // kToday + 1 is 2026-12-12, and 10.5 / 24 of a day is 10:30:00, which gives the suffix
    // 20261212-103000 of the files put aside below.
    const StoreResult r = restoreBackup(found->backup, d.edb(), kToday + 1 + 10.5 / 24);
    ASSERT_TRUE(r) << r.error;
    // 3 days from SetUp plus 2 before the backup; the day added afterwards is lost.
    EXPECT_EQ(recordsIn(d.dir.path(), std::nullopt), 5);
    EXPECT_EQ(readFileBytes(d.dir.file("ledgerleaf.edb.损坏-20261212-103000")), damagedEdb);
    EXPECT_TRUE(fs::exists(d.dir.file("ledgerleaf.edt.损坏-20261212-103000")));
    EXPECT_EQ(readFileBytes(d.dir.file("ledgerleaf.edb-journal.损坏-20261212-103000")),
              "stale journal");
    // The journal is moved aside with the pair and not left beside the restored table.
    EXPECT_FALSE(fs::exists(d.dir.file("ledgerleaf.edb-journal")));
    // The backup itself is left as it was.
    EXPECT_EQ(recordsIn(newest, std::nullopt), 5);
}

// The backup's companion is replaced by a folder of the same name, so the table file copies and
// the companion does not; the stale .partial file stands in the diary's folder when the restore
// starts.
TEST_F(BackupRestoreTest, ACopyThatFailsHalfWayLeavesTheDiaryInPlaceAndNoTemporaryFile) {
    const fs::path only = backup(kToday);
    addDays(1);
    d.facility.close_all();
    const std::string edb = readFileBytes(d.edb()), edt = readFileBytes(d.edt());
    // The backup's table file copies, its companion cannot be read; a temporary copy is left
    // from a restore that was cut off earlier.
    fs::remove(only / "ledgerleaf.edt");
    fs::create_directory(only / "ledgerleaf.edt");
    writeFileBytes(d.dir.file("ledgerleaf.edb.partial"), "half a copy");

    // The entry is built directly, so the restore is tried on this folder without a prior search.
    const StoreResult r = restoreBackup(BackupEntry{{kToday, 1}, only, 0}, d.edb(), kToday + 1);
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find("无法从备份"), std::string::npos) << r.error;
    // Nothing was put aside and nothing half-copied carries the diary's names.
    EXPECT_EQ(readFileBytes(d.edb()), edb);
    EXPECT_EQ(readFileBytes(d.edt()), edt);
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(d.dir.path()))
        names.push_back(utf8FromPath(item.path().filename()));
    std::sort(names.begin(), names.end());
    // The stale .partial file is gone as well, and nothing besides the pair was added.
    EXPECT_EQ(names, (std::vector<std::string>{"ledgerleaf.edb", "ledgerleaf.edt", "备份"}));
    // 3 days from SetUp plus the one added after the backup: the diary is the one from before the
    // restore.
    EXPECT_EQ(recordsIn(d.dir.path(), std::nullopt), 4);
}

// An empty result both when the only backup is damaged and when the root does not exist.
TEST_F(BackupRestoreTest, NoReadableBackupIsFoundWhenAllAreDamaged) {
    const fs::path only = backup(kToday);
    writeFileBytes(only / "ledgerleaf.edt", "broken");
    EXPECT_FALSE(newestSoundBackup(root(), kToday, std::nullopt));
    EXPECT_FALSE(newestSoundBackup(d.dir.file("no such folder"), kToday, std::nullopt));
}

// The backup taken before clear_all brings back the 3 days, and the restore leaves the backup
// holding them too.
TEST_F(BackupRestoreTest, ClearedDiaryComesBackFromTheBackupTakenBeforeTheClear) {
    const fs::path before = backup(kToday);
    ASSERT_TRUE(d.db.clear_all());
    d.facility.close_all();
    ASSERT_TRUE(restoreBackup(newestSoundBackup(root(), kToday, std::nullopt)->backup, d.edb(),
                              kToday + 0.5));
    EXPECT_EQ(recordsIn(d.dir.path(), std::nullopt), 3);
    EXPECT_EQ(recordsIn(before, std::nullopt), 3);
}

// Three backups holding 3, 4 and 5 days are written unprotected, and then the diary gets its first
// password.
TEST_F(BackupRestoreTest, SettingAPasswordReSealsEveryBackupAndLeavesNoPlaintext) {
    backup(kToday - 2);
    addDays(1);
    backup(kToday - 1);
    addDays(1);
    backup(kToday);
    ASSERT_TRUE(d.facility.set_password("新密码"));
    const ResealOutcome outcome = resealBackups(root(), "", "新密码", cheapKdf());
    EXPECT_EQ(outcome.kept, 3);
    EXPECT_EQ(outcome.removed, 0);
    const auto files = filesUnder(root());
    // Three backups of two files each.
    EXPECT_EQ(files.size(), 6u);  // the pairs only: no journal or temporary file is left
    for (const fs::path& file : files) {
        const std::string bytes = readFileBytes(file);
        // Neither the memo text nor the picture bytes appear in any file, so every backup was
        // sealed, not only the newest.
        EXPECT_EQ(bytes.find(kSecret), std::string::npos) << file;
        EXPECT_EQ(bytes.find("PICTURE"), std::string::npos) << file;
    }
    // The list comes newest first: entry 0 holds 5 days and entry 2 holds 3.
    const auto backups = listBackupFolders(root());
    ASSERT_EQ(backups.size(), 3u);
    EXPECT_EQ(recordsIn(backups[0].folder, std::string("新密码")), 5);
    EXPECT_EQ(recordsIn(backups[2].folder, std::string("新密码")), 3);
    EXPECT_EQ(recordsIn(backups[2].folder, std::nullopt), -1);
}

// Two backups are sealed under the old password. The third folder gets a copy of the diary made
// while it was under yet another password, so the reseal cannot open it with the old one and
// removes it rather than keeping it.
TEST_F(BackupRestoreTest, AfterAChangeOnlyTheNewPasswordOpensTheBackupsAndStrangersAreRemoved) {
    ASSERT_TRUE(d.facility.set_password("旧密码"));
    backup(kToday - 1);
    addDays(1);
    backup(kToday);
    // A backup under some other password, which cannot follow the change.
    const fs::path stranger = root() / "2026-11-01";
    fs::create_directories(stranger);
    ASSERT_TRUE(d.facility.set_password("别的"));
    fs::copy_file(d.edb(), stranger / "ledgerleaf.edb");
    fs::copy_file(d.edt(), stranger / "ledgerleaf.edt");
    ASSERT_TRUE(d.facility.set_password("新密码"));
    const ResealOutcome outcome = resealBackups(root(), "旧密码", "新密码", cheapKdf());
    EXPECT_EQ(outcome.kept, 2);
    EXPECT_EQ(outcome.removed, 1);
    EXPECT_FALSE(fs::exists(stranger));
    // Each remaining backup now refuses the old password and opens with the new one.
    for (const BackupEntry& b : listBackupFolders(root())) {
        EXPECT_EQ(recordsIn(b.folder, std::string("旧密码")), -1);
        EXPECT_GT(recordsIn(b.folder, std::string("新密码")), 0);
    }
}

}  // namespace
}  // namespace ledgerleaf::test
