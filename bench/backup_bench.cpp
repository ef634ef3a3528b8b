// Backups of the synthetic ten-year diary: the time of one backup taken at once, how long a
// keystroke of the desk waits while the daily backup runs between its events (the time the
// desk's event loop is blocked), and the space a full rotation takes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "bench/synthetic_diary.h"
#include "store/backup_rotation.h"
#include "store/backup_writer.h"
#include "store/conflicted_copies.h"
#include "store/diary_merge.h"
#include "store/memo_database.h"
#include "store/record_facility.h"
#include "store/table_format.h"

namespace ledgerleaf::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kToday = 46367;  // 2026-12-11
fs::path root;
SyntheticDiary diary;

std::uintmax_t diaryBytes() {
    return fs::file_size(diary.tableFile) + fs::file_size(root / "diary" / "ledgerleaf.edt");
}

// One backup of the open diary taken at once by a reader of its own (as before a risky
// operation), with the diary open in the facility as on the desk.
void BM_Backup(benchmark::State& state) {
    RecordFacility facility(root / "diary");
    MemoDatabase db(facility, root / "diary");
    if (!db.db_open()) {
        state.SkipWithError("open failed");
        return;
    }
    const fs::path backups = root / "backups";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(backups);
        state.ResumeTiming();
        const BackupResult result = writeBackup({diary.tableFile, backups, kToday, "ledgerleaf"});
        if (!result)
            state.SkipWithError(result.error.c_str());
    }
    state.counters["backup_MB"] = static_cast<double>(diaryBytes()) / (1 << 20);
}
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The desk's side while the daily backup runs, as the desk runs it: the copy goes through the
// diary's own connection in slices of at most kSlice between the events of this thread (a
// simulated event loop), then syncing, comparing and renaming run on a worker. Keystrokes (find
// the day, write the memo) fall due every 30 ms, in bursts of a second with two seconds of
// thought between them (argument 0), or non-stop (argument 1); a keystroke that falls due
// during a slice waits for it. Reported: the longest keystroke from falling due to being saved,
// while the copy runs and while the worker syncs the copy (the disk is then busy with it), the
// longest wait before a keystroke could start (the desk's block by the backup), the longest
// slice and how many slices took over 16 ms (on a loaded machine the scheduler stretches some),
// the same keystroke with no backup running, and the backup's time from its start to its folder
// being in place.
void BM_DeskBlockedDuringBackup(benchmark::State& state) {
    using Ms = std::chrono::duration<double, std::milli>;
    constexpr std::chrono::microseconds kSlice{4000};  // as the desk's DiaryBackups
    constexpr auto kKeystrokeEvery = std::chrono::milliseconds(30);
    RecordFacility facility(root / "diary");
    MemoDatabase db(facility, root / "diary");
    const double day = diary.dates[diary.dates.size() / 2];
    if (!db.db_open() || !db.find_day(day)) {
        state.SkipWithError("open failed");
        return;
    }
    const std::string memo = db.read_memo();
    const fs::path backups = root / "backups-desk";
    double longestKeystroke = 0, longestWait = 0, longestSlice = 0, quietKeystroke = 0,
           longestBackup = 0, longestWhileSyncing = 0;
    int keystrokes = 0, slices = 0, slicesOver16 = 0;
    const auto keystroke = [&] {
        db.find_day(day);
        return db.write_field(kFieldMemo, memo + (keystrokes++ % 2 ? "字" : ""));
    };
    for (auto _ : state) {
        fs::remove_all(backups);
        // The same keystroke without a backup running, for comparison.
        for (int i = 0; i < 5; ++i) {
            const auto t0 = Clock::now();
            keystroke();
            quietKeystroke = std::max(quietKeystroke, Ms(Clock::now() - t0).count());
        }
        const BackupRequest request{diary.tableFile, backups, kToday, "ledgerleaf", false};
        const auto start = Clock::now();
        std::string error;
        const auto partial = startPartialFolder(request, error);
        if (!partial || !facility.begin_copy(backupTableFile(*partial))) {
            state.SkipWithError("backup failed to start");
            return;
        }
        std::atomic<bool> finished{false};
        std::jthread worker;
        bool copying = true;
        auto due = Clock::now();
        while (!finished) {
            if (Clock::now() >= due) {
                const bool thinking =
                    state.range(0) == 0 &&
                    (due - start) % std::chrono::seconds(3) >= std::chrono::seconds(1);
                if (!thinking) {
                    longestWait = std::max(longestWait, Ms(Clock::now() - due).count());
                    if (!keystroke())
                        state.SkipWithError("keystroke failed during the backup");
                    double& longest = copying ? longestKeystroke : longestWhileSyncing;
                    longest = std::max(longest, Ms(Clock::now() - due).count());
                }
                while (due <= Clock::now())
                    due += kKeystrokeEvery;
            }
            if (!copying) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            const auto s0 = Clock::now();
            const CopyProgress progress = facility.continue_copy(kSlice, &error);
            const double slice = Ms(Clock::now() - s0).count();
            longestSlice = std::max(longestSlice, slice);
            ++slices;
            slicesOver16 += slice > 16 ? 1 : 0;
            if (progress == CopyProgress::More)
                continue;
            copying = false;
            if (progress != CopyProgress::Done) {
                state.SkipWithError(("copy failed: " + error).c_str());
                return;
            }
            worker = std::jthread([&, p = *partial] {
                const BackupResult result = completeBackup(request, p);
                if (result.kind != BackupResult::Kind::Written)
                    state.SkipWithError(("backup failed: " + result.error).c_str());
                longestBackup = std::max(longestBackup, Ms(Clock::now() - start).count());
                finished = true;
            });
        }
    }
    state.counters["longest_keystroke_ms"] = longestKeystroke;
    state.counters["longest_keystroke_syncing_ms"] = longestWhileSyncing;
    state.counters["longest_wait_ms"] = longestWait;
    state.counters["longest_slice_ms"] = longestSlice;
    state.counters["slices"] = slices;
    state.counters["slices_over_16ms"] = slicesOver16;
    state.counters["quiet_keystroke_ms"] = quietKeystroke;
    state.counters["backup_ms"] = longestBackup;
    state.counters["keystrokes"] = keystrokes;
}
BENCHMARK(BM_DeskBlockedDuringBackup)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2)
    ->Arg(0)
    ->Arg(1);

// The space a full rotation takes: a year of daily backups of this diary, through the rotation
// with its budget (pure arithmetic, no files).
void BM_FullRotationSpace(benchmark::State& state) {
    const std::uintmax_t size = diaryBytes();
    std::vector<RotationItem> year;
    for (int i = 0; i < 365; ++i)
        year.push_back({{kToday - i, 1}, size});
    RotationPolicy policy;
    policy.budget = backupBudgetFor(size);
    std::vector<RotationItem> kept;
    for (auto _ : state)
        kept = backupsToKeep(year, policy);
    RotationPolicy unlimited;
    const auto tiers = backupsToKeep(year, unlimited).size();
    state.counters["kept"] = static_cast<double>(kept.size());
    state.counters["kept_MB"] = static_cast<double>(kept.size() * size) / (1 << 20);
    state.counters["budget_MB"] = static_cast<double>(policy.budget) / (1 << 20);
    state.counters["kept_without_budget"] = static_cast<double>(tiers);
}
BENCHMARK(BM_FullRotationSpace)->Unit(benchmark::kMicrosecond);

// The look for sync services' copies beside the diary at start, with none present: the
// program folder holds the diary, its settings, the help text and the backup folder.
void BM_FindCopiesNonePresent(benchmark::State& state) {
    const fs::path folder = root / "diary";
    for (const char* file : {"config.ini", "readme.txt", "ledgerleaf.exe"})
        std::ofstream(folder / file) << "x";
    fs::create_directories(folder / "备份");
    for (auto _ : state) {
        const auto copies = findConflictedCopies(diary.tableFile);
        if (!copies.empty())
            state.SkipWithError("a copy was found");
        benchmark::DoNotOptimize(copies);
    }
}
BENCHMARK(BM_FindCopiesNonePresent)->Unit(benchmark::kMillisecond);

// The same with one whole copy of the diary under a sync service's name: its identity and its
// two files' belonging together are read.
void BM_FindCopiesOnePresent(benchmark::State& state) {
    const fs::path folder = root / "diary";
    const std::string stem = "ledgerleaf (PC-B's conflicted copy 2026-12-13)";
    for (const char* ext : {".edb", ".edt"})
        fs::copy_file(folder / (std::string("ledgerleaf") + ext), folder / (stem + ext),
                      fs::copy_options::overwrite_existing);
    for (auto _ : state) {
        const auto copies = findConflictedCopies(diary.tableFile);
        if (copies.size() != 1 || !copies[0].complete)
            state.SkipWithError("the copy was not found whole");
    }
    for (const char* ext : {".edb", ".edt"})
        fs::remove(folder / (stem + ext));
}
BENCHMARK(BM_FindCopiesOnePresent)->Unit(benchmark::kMillisecond);

// A full ten-year copy of the diary merged into it, as the desk does it: the copy read from
// copies of its files, the diary backed up, and the days merged in one transaction. The other
// computer wrote on for a month past the diary's last day, went on typing in 60 days, wrote
// something else in 60 and put another picture on 20 picture days (set aside).
void BM_MergeTenYearCopy(benchmark::State& state) {
    const fs::path copyFolder = root / "copy";
    fs::create_directories(copyFolder);
    for (const char* ext : {".edb", ".edt"})
        fs::copy_file(root / "diary" / (std::string("ledgerleaf") + ext),
                      copyFolder / (std::string("ledgerleaf") + ext),
                      fs::copy_options::overwrite_existing);
    {
        RecordFacility facility(copyFolder);
        MemoDatabase copy(facility, copyFolder);
        if (!copy.db_open()) {
            state.SkipWithError("copy open failed");
            return;
        }
        const double last = *std::max_element(diary.dates.begin(), diary.dates.end());
        for (int i = 1; i <= 30; ++i)
            if (!copy.add_day(last + i, syntheticMemo(500, 7000 + i), {}))
                state.SkipWithError("add failed");
        int pictures = 0;
        for (int number = 1; number <= 120 + 400; ++number) {
            copy.go_to_record(number);
            if (number <= 60)
                (void)copy.write_field(kFieldMemo, copy.read_memo() + "晚上又写了几句。");
            else if (number <= 120)
                (void)copy.write_field(kFieldMemo, syntheticMemo(300, 9000 + number));
            else if (!copy.picture_empty() && pictures < 20) {
                Bytes other = copy.read_picture();
                other.back() ^= 0x5a;
                (void)copy.write_picture(other, "jpg");
                ++pictures;
            }
        }
    }
    const fs::path work = root / "merge";
    MergeCounts counts;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(work);
        fs::create_directories(work / "sync");
        for (const char* ext : {".edb", ".edt"}) {
            fs::copy_file(root / "diary" / (std::string("ledgerleaf") + ext),
                          work / (std::string("ledgerleaf") + ext));
            fs::copy_file(copyFolder / (std::string("ledgerleaf") + ext),
                          work / "sync" / (std::string("ledgerleaf-PCB") + ext));
        }
        RecordFacility facility(work);
        MemoDatabase db(facility, work);
        if (!db.db_open()) {
            state.SkipWithError("open failed");
            break;
        }
        state.ResumeTiming();
        DiaryCopy copy(work / "sync" / "ledgerleaf-PCB.edb", work / "sync" / "ledgerleaf-PCB.edt",
                       work / "备份" / ".reading");
        if (!copy.prepare() || !copy.open(std::nullopt)) {
            state.SkipWithError("copy failed");
            break;
        }
        MergeRequest request;
        request.backupRoot = work / "备份";
        request.label = "ledgerleaf-PCB 2026-12-13 10:15";
        request.backup = [&]() -> StoreResult {
            BackupRequest r{work / "ledgerleaf.edb", request.backupRoot, kToday, "ledgerleaf",
                            false};
            const BackupResult backup = writeBackup(r);
            return backup ? StoreResult::success() : StoreResult::failure(backup.error);
        };
        const MergeResult result = mergeDiaryCopy(db, copy, request);
        if (!result) {
            state.SkipWithError(result.error.c_str());
            break;
        }
        counts = result.counts;
    }
    state.counters["added"] = counts.daysAdded;
    state.counters["joined"] = counts.daysJoined;
    state.counters["set_aside"] = counts.picturesSetAside;
    fs::remove_all(work);
    fs::remove_all(copyFolder);
}
BENCHMARK(BM_MergeTenYearCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace ledgerleaf::bench

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    using namespace ledgerleaf::bench;
    benchmark::Initialize(&argc, argv);
    root = benchFolder("ledgerleaf-backup-bench");
    fs::create_directories(root / "diary");
    diary = writeSyntheticDiary(root / "diary");
    std::cerr << "diary: " << diary.dates.size() << " days, " << diary.pictures << " pictures, "
              << diaryBytes() / (1 << 20) << " MB, in " << root.string() << "\n";
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
