// Backups of the open diary: what they hold, how they are named, identical content kept once,
// and no half-written backup after a failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>
#include <tuple>

#include "fault_vfs.h"
#include "platform/file_system.h"
#include "store/backup_folder.h"
#include "store/backup_writer.h"
#include "store_fixture.h"

namespace ledgerleaf::test {
namespace {

namespace fs = std::filesystem;

constexpr double kToday = 46367;  // 2026-12-11

using Row = std::tuple<double, std::string, Bytes>;

std::vector<Row> rowsOf(MemoDatabase& db) {
    std::vector<Row> rows;
    db.for_each_record(
        [&] { rows.emplace_back(db.read_date(), db.read_memo(), db.read_picture()); });
    return rows;
}

// The rows of the pair in `folder`, opened with `password`; nothing when it does not open.
std::optional<std::vector<Row>> rowsIn(const fs::path& folder,
                                       const std::optional<std::string>& password) {
    RecordFacility facility(folder, cheapKdf());
    MemoDatabase db(facility, folder);
    if (!db.db_open(password))
        return std::nullopt;
    return rowsOf(db);
}

// Folder names under the backup root, sorted.
std::vector<std::string> namesIn(const fs::path& root) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(root, ec))
        names.push_back(utf8FromPath(item.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

class BackupWriterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(d.db.db_create());
        ASSERT_TRUE(d.db.db_open());
        for (int i = 0; i < 12; ++i)
            ASSERT_TRUE(d.db.add_day(46000 + i, "第" + std::to_string(i) + "天的日记",
                                     i % 3 ? Bytes{} : Bytes(30000 + i, char(i)), "jpg"));
    }
    BackupResult backup(double now = kToday) { return writeBackup({d.edb(), root(), now}); }
    fs::path root() const { return backupRootOf(d.dir.path()); }

    DiaryFixture d;
};

TEST_F(BackupWriterTest, BackupOfTheOpenDiaryHoldsItsRecordsAndTheDiaryGoesOn) {
    const auto before = rowsOf(d.db);
    const BackupResult result = backup();
    ASSERT_EQ(result.kind, BackupResult::Kind::Written) << result.error;
    EXPECT_EQ(result.folder, root() / "2026-12-11");
    EXPECT_EQ(namesIn(root()), std::vector<std::string>{"2026-12-11"});
    EXPECT_EQ(rowsIn(result.folder, std::nullopt), before);
    // The diary stays open and writable: the backup left no lock behind.
    ASSERT_TRUE(d.db.find_day(46001));
    EXPECT_TRUE(d.db.write_field(kFieldMemo, std::string("之后改的")));
    EXPECT_EQ(rowsIn(result.folder, std::nullopt), before);
}

TEST_F(BackupWriterTest, ProtectedDiaryGivesABackupThatOnlyItsPasswordOpens) {
    ASSERT_TRUE(d.facility.set_password("日记密码"));
    const auto before = rowsOf(d.db);
    const BackupResult result = backup();
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(rowsIn(result.folder, std::string("日记密码")), before);
    EXPECT_FALSE(rowsIn(result.folder, std::nullopt));
    EXPECT_FALSE(rowsIn(result.folder, std::string("别的密码")));
    // Sealed values were copied as they are: no memo text appears in the backup's files.
    for (const char* file : {"ledgerleaf.edb", "ledgerleaf.edt"})
        EXPECT_EQ(readFileBytes(result.folder / file).find("天的日记"), std::string::npos);
}

TEST_F(BackupWriterTest, IdenticalContentIsKeptOnceAndAFurtherBackupTheSameDayGetsANumber) {
    ASSERT_EQ(backup().kind, BackupResult::Kind::Written);
    const BackupResult again = backup();
    EXPECT_EQ(again.kind, BackupResult::Kind::Unchanged);
    EXPECT_EQ(again.folder, root() / "2026-12-11");
    EXPECT_EQ(backup(kToday + 1).kind, BackupResult::Kind::Unchanged);
    EXPECT_EQ(namesIn(root()), std::vector<std::string>{"2026-12-11"});

    ASSERT_TRUE(d.db.add_day(46100, "新的一天", {}));
    const BackupResult changed = backup();
    ASSERT_EQ(changed.kind, BackupResult::Kind::Written);
    EXPECT_EQ(namesIn(root()), (std::vector<std::string>{"2026-12-11", "2026-12-11_2"}));
    EXPECT_EQ(rowsIn(changed.folder, std::nullopt)->size(), 13u);
    EXPECT_EQ(rowsIn(root() / "2026-12-11", std::nullopt)->size(), 12u);
    EXPECT_TRUE(hasBackupOn(root(), kToday + 0.5, {}));
    EXPECT_FALSE(hasBackupOn(root(), kToday + 1, {}));
}

TEST_F(BackupWriterTest, BackupWhileTheDiaryIsWrittenHoldsOneStateOfBothFiles) {
    // The program's backup while the diary is written: copied through the diary's own
    // connection in short runs, with changes of both files (a new record in the .edb with its
    // picture in the .edt, a memo rewritten in place) between the runs, as the desk's saves
    // come between the slices of its event loop. Enough pictures that the copy takes many runs.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(d.db.add_day(46200 + i, "图", Bytes(120000, char(i)), "png"));
    for (int round = 0; round < 3; ++round) {
        const BackupRequest request{d.edb(), root(), kToday + round, "ledgerleaf", false};
        std::string error;
        const auto partial = startPartialFolder(request, error);
        ASSERT_TRUE(partial) << error;
        ASSERT_TRUE(d.facility.begin_copy(backupTableFile(*partial)));
        int runs = 0;
        CopyProgress progress;
        while ((progress = d.facility.continue_copy(std::chrono::microseconds(300), &error)) ==
               CopyProgress::More) {
            ++runs;
            ASSERT_TRUE(d.db.add_day(47000 + round * 1000 + runs, "并发写入",
                                     Bytes(5000, char(runs)), "png"));
            ASSERT_TRUE(d.db.find_day(46200 + runs % 40));
            ASSERT_TRUE(d.db.write_field(kFieldMemo, "改写" + std::to_string(runs)));
        }
        ASSERT_EQ(progress, CopyProgress::Done) << error;
        EXPECT_GT(runs, 3);  // the writes really came in the middle of the copy
        const BackupResult result = completeBackup(request, *partial);
        ASSERT_EQ(result.kind, BackupResult::Kind::Written) << result.error;
        // The pair opens (the open checks that the records of the .edb and the values of the
        // .edt belong together) and holds every change made while it was copied.
        const auto copy = rowsIn(result.folder, std::nullopt);
        ASSERT_TRUE(copy);
        EXPECT_TRUE(*copy == rowsOf(d.db));
    }
}

TEST_F(BackupWriterTest, ClosingOrClearingTheDiaryAbandonsItsCopy) {
    Bytes picture(400000, 0);  // bytes that do not compress, so the copy takes many steps
    std::uint32_t bits = 12345;
    for (auto& b : picture)
        b = static_cast<char>((bits = bits * 1664525u + 1013904223u) >> 24);
    const fs::path target = d.dir.path() / "copy.edb";
    for (const bool close : {false, true}) {
        ASSERT_TRUE(d.db.add_day(46300, "图", picture, "png"));
        fs::remove(target);
        fs::remove(d.dir.path() / "copy.edt");
        ASSERT_TRUE(d.facility.begin_copy(target));
        EXPECT_EQ(d.facility.continue_copy(std::chrono::microseconds(1)), CopyProgress::More);
        if (close)
            d.facility.close_all();
        else
            ASSERT_TRUE(d.db.clear_all());
        EXPECT_EQ(d.facility.continue_copy(std::chrono::microseconds(1)), CopyProgress::Abandoned);
        // The abandoned copy holds no file open: it can be removed at once, also on Windows.
        EXPECT_TRUE(deleteFile(target));
        EXPECT_TRUE(deleteFile(d.dir.path() / "copy.edt"));
    }
}

TEST_F(BackupWriterTest, BackupByItsOwnReaderWhileAnotherThreadWritesHoldsOneState) {
#ifdef _WIN32
    // Windows' file locks let a writer that saves every 20 ms keep the backup's reader out
    // until it gives up ("database is locked"); the backup then reports the failure. The desk
    // therefore copies through the diary's own connection (the test above); this reader of its
    // own serves backups taken while nobody writes.
    GTEST_SKIP() << "a backup under non-stop writing is locked out on Windows";
#endif
    // Enough pictures that the copy takes many steps, and a writer that keeps changing both
    // files (a new record in the .edb with its picture in the .edt) while it runs.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(d.db.add_day(46200 + i, "图", Bytes(120000, char(i)), "png"));
    for (int round = 0; round < 3; ++round) {
        std::atomic<bool> finished{false};
        BackupResult result;
        std::thread worker([&] {
            result = writeBackup({d.edb(), root(), kToday + round, "ledgerleaf", false});
            finished = true;
        });
        int added = 0;
        while (!finished) {
            ASSERT_TRUE(d.db.add_day(47000 + round * 1000 + added, "并发写入",
                                     Bytes(5000, char(added)), "png"));
            ++added;
            // Writes come at the speed of typing, not in a busy loop.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        worker.join();
        ASSERT_EQ(result.kind, BackupResult::Kind::Written) << result.error;
        // The pair opens (the open checks that the records of the .edb and the values of the
        // .edt belong together) and holds a prefix of what the diary holds now.
        const auto copy = rowsIn(result.folder, std::nullopt);
        ASSERT_TRUE(copy);
        const auto now = rowsOf(d.db);
        ASSERT_LE(copy->size(), now.size());
        EXPECT_TRUE(std::equal(copy->begin(), copy->end(), now.begin()));
    }
}

TEST_F(BackupWriterTest, CancelledBackupLeavesNothing) {
    std::stop_source stop;
    stop.request_stop();
    const BackupResult result = writeBackup({d.edb(), root(), kToday}, stop.get_token());
    EXPECT_EQ(result.kind, BackupResult::Kind::Cancelled);
    EXPECT_TRUE(namesIn(root()).empty());
}

TEST_F(BackupWriterTest, DamagedDiaryIsReportedAndLeavesNoPartialFolder) {
    d.facility.close_all();
    writeFileBytes(d.edt(), "not a companion at all");
    const BackupResult result = backup();
    EXPECT_EQ(result.kind, BackupResult::Kind::Failed);
    EXPECT_FALSE(result.error.empty());
    EXPECT_TRUE(namesIn(root()).empty());
}

TEST_F(BackupWriterTest, LeftoverPartialFolderOfACrashIsRemoved) {
    ASSERT_TRUE(createFolder(root()));
    ASSERT_TRUE(createFolder(root() / "2026-12-10.partial"));
    writeFileBytes(root() / "2026-12-10.partial" / "ledgerleaf.edb", "half");
    ASSERT_TRUE(backup());
    EXPECT_EQ(namesIn(root()), std::vector<std::string>{"2026-12-11"});
}

TEST_F(BackupWriterTest, FailedWriteOrSyncLeavesNoTemporaryFolderAndNoBackup) {
    FaultVfs::install();
    ASSERT_TRUE(d.facility.set_password("pw"));
    const auto before = rowsOf(d.db);
    bool completed = false;
    int failures = 0;
    for (int n = 1; n < 500 && !completed; ++n) {
        fs::remove_all(root());
        FaultVfs::arm(n);
        const BackupResult result = backup();
        FaultVfs::disarm();
        if (!FaultVfs::fired()) {
            ASSERT_EQ(result.kind, BackupResult::Kind::Written) << "n=" << n;
            EXPECT_EQ(rowsIn(result.folder, std::string("pw")), before);
            completed = true;
            break;
        }
        ++failures;
        EXPECT_EQ(result.kind, BackupResult::Kind::Failed) << "n=" << n;
        EXPECT_FALSE(result.error.empty());
        EXPECT_TRUE(namesIn(root()).empty()) << "n=" << n;
        // The diary itself is untouched and still takes writes.
        EXPECT_EQ(rowsOf(d.db), before);
    }
    EXPECT_TRUE(completed);
    EXPECT_GT(failures, 1);
}

// Two computers sharing the backup folder: each files its own backups under its name, a
// backup of the other's on the same day is no reason to skip one, and each rotates only its own.
TEST_F(BackupWriterTest, TwoComputersKeepAndRotateTheirBackupsApart) {
    auto backupOn = [&](const char* computer, double day) {
        BackupRequest r{d.edb(), root(), day};
        r.computer = computer;
        return writeBackup(r);
    };
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(d.db.add_day(46100 + i, "A " + std::to_string(i), {}));
        ASSERT_EQ(backupOn("PC-A", kToday - 9 + i).kind, BackupResult::Kind::Written);
    }
    EXPECT_FALSE(hasBackupOn(root(), kToday, "PC-B"));
    EXPECT_TRUE(hasBackupOn(root(), kToday, "PC-A"));
    // The same content on the other computer is still its own backup.
    ASSERT_EQ(backupOn("PC-B", kToday).kind, BackupResult::Kind::Written);
    EXPECT_TRUE(fs::exists(root() / "2026-12-11 PC-B"));
    // PC-A's daily tier kept its 7 newest days; PC-B's one backup did not push any out.
    int ofA = 0;
    for (const BackupEntry& b : listBackups(root(), kToday))
        ofA += b.stamp.computer == "PC-A";
    EXPECT_EQ(ofA, 7);
    // Written by PC-B, rotated by PC-B alone: A's are untouched.
    ASSERT_TRUE(d.db.add_day(46200, "B", {}));
    ASSERT_EQ(backupOn("PC-B", kToday).kind, BackupResult::Kind::Written);
    EXPECT_TRUE(fs::exists(root() / "2026-12-11_2 PC-B"));
    int after = 0;
    for (const BackupEntry& b : listBackups(root(), kToday))
        after += b.stamp.computer == "PC-A";
    EXPECT_EQ(after, 7);
    // Folders of the earlier form still count as backups (of no known computer).
    fs::rename(root() / "2026-12-11 PC-B", root() / "2026-12-11");
    const auto all = listBackups(root(), kToday);
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const BackupEntry& b) {
        return b.stamp.computer.empty() && b.stamp.sequence == 1;
    }));
}

// Folders the program did not write whole are never counted, so the rotation never removes a
// real backup for them: a future day (with a huge sparse file, as once planted), a folder whose
// companion is cut short, one holding a single file, one whose file is a link.
TEST_F(BackupWriterTest, PlantedFoldersNeverCauseARealBackupToBeDeleted) {
    BackupRequest r{d.edb(), root(), 0};
    r.computer = "PC-A";
    std::vector<std::string> real;
    for (int i = 0; i < 9; ++i) {
        ASSERT_TRUE(d.db.add_day(46100 + i, "第 " + std::to_string(i), {}));
        r.now = kToday - 8 + i;
        const BackupResult w = writeBackup(r);
        ASSERT_EQ(w.kind, BackupResult::Kind::Written) << w.error;
        real.push_back(utf8FromPath(w.folder.filename()));
    }
    // A file of `size` bytes that were never written (sparse where the file system allows);
    // where the system's file functions cannot make one that large, 64 MB of them.
    auto plantLarge = [](const fs::path& file, std::uintmax_t size) {
        std::ofstream(file).close();
        std::error_code ec;
        fs::resize_file(file, size, ec);
        if (ec)
            fs::resize_file(file, std::uintmax_t{64} << 20);
    };
    auto planted = [&](const std::string& name) {
        const fs::path folder = root() / pathFromUtf8(name);
        fs::create_directories(folder);
        return folder;
    };
    // A future day, with a sparse file far larger than the budget.
    for (const std::string name : {"2099-01-01", "2099-01-01 PC-A"}) {
        const fs::path future = planted(name);
        fs::copy_file(root() / pathFromUtf8(real.back()) / "ledgerleaf.edt",
                      future / "ledgerleaf.edt");
        plantLarge(future / "ledgerleaf.edb", std::uintmax_t{200} << 30);
    }
    // Today's other backups: a cut companion, a single file, a sparse pair of the right size.
    const fs::path cut = planted("2026-12-11_5 PC-A");
    fs::copy_file(root() / pathFromUtf8(real.back()) / "ledgerleaf.edb", cut / "ledgerleaf.edb");
    const std::string edt = readFileBytes(root() / pathFromUtf8(real.back()) / "ledgerleaf.edt");
    writeFileBytes(cut / "ledgerleaf.edt", edt.substr(0, edt.size() - 1024));
    const fs::path single = planted("2026-12-11_6 PC-A");
    fs::copy_file(root() / pathFromUtf8(real.back()) / "ledgerleaf.edb", single / "ledgerleaf.edb");
    const fs::path huge = planted("2026-12-11_7 PC-A");
    for (const char* file : {"ledgerleaf.edb", "ledgerleaf.edt"})
        plantLarge(huge / file, std::uintmax_t{80} << 30);
    for (const BackupEntry& b : listBackups(root(), kToday + 1))
        EXPECT_TRUE(std::find(real.begin(), real.end(), utf8FromPath(b.folder.filename())) !=
                    real.end())
            << utf8FromPath(b.folder);

    // The next day's backup keeps everything the rotation keeps of the real ones, and itself.
    ASSERT_TRUE(d.db.add_day(46300, "明天", {}));
    r.now = kToday + 1;
    const BackupResult next = writeBackup(r);
    ASSERT_EQ(next.kind, BackupResult::Kind::Written) << next.error;
    EXPECT_EQ(next.folder.filename(), pathFromUtf8("2026-12-12 PC-A"));
    const auto kept = listBackups(root(), kToday + 1);
    // The 7 newest days (12-06 to 12-12), as the rotation keeps without any planted folder;
    // 12-06, a Sunday, is also the newest of its week.
    EXPECT_EQ(kept.size(), 7u);
    EXPECT_EQ(kept.front().folder, next.folder);
    for (const fs::path& folder : {cut, single, huge, root() / "2099-01-01"})
        EXPECT_TRUE(fs::exists(folder)) << folder;
}

}  // namespace
}  // namespace ledgerleaf::test
