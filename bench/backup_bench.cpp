// Backups of the synthetic ten-year diary: the time of one backup, how long a keystroke of the
// desk waits while a backup runs on its worker (the time the desk's event loop is blocked), and
// the space a full rotation takes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <thread>

#include "bench/synthetic_diary.h"
#include "store/backup_rotation.h"
#include "store/backup_writer.h"
#include "store/memo_database.h"
#include "store/record_facility.h"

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

// One backup of the open diary, with the diary open in the facility as on the desk.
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

// The desk's side while the backup runs on its worker: typing (a keystroke - find the day, write
// the memo - every 30 ms) in bursts of a second with two seconds of thought between them
// (argument 0), or non-stop (argument 1), on this thread;
// reported are the longest keystroke, the same keystroke with no backup running, and the time
// it took to start the worker, the only work the desk itself does for a backup.
void BM_DeskBlockedDuringBackup(benchmark::State& state) {
    RecordFacility facility(root / "diary");
    MemoDatabase db(facility, root / "diary");
    const double day = diary.dates[diary.dates.size() / 2];
    if (!db.db_open() || !db.find_day(day)) {
        state.SkipWithError("open failed");
        return;
    }
    const std::string memo = db.read_memo();
    const fs::path backups = root / "backups-desk";
    double longestKeystroke = 0, longestStart = 0, quietKeystroke = 0;
    int keystrokes = 0;
    for (auto _ : state) {
        fs::remove_all(backups);
        // The same keystroke without a backup running, for comparison.
        for (int i = 0; i < 5; ++i) {
            const auto t0 = Clock::now();
            db.find_day(day);
            db.write_field(kFieldMemo, memo + (i % 2 ? "字" : ""));
            quietKeystroke =
                std::max(quietKeystroke,
                         std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        std::atomic<bool> finished{false};
        const auto s0 = Clock::now();
        std::jthread worker([&] {
            writeBackup({diary.tableFile, backups, kToday, "ledgerleaf", false});
            finished = true;
        });
        longestStart = std::max(
            longestStart, std::chrono::duration<double, std::milli>(Clock::now() - s0).count());
        for (int tick = 0; !finished; ++tick) {
            if (state.range(0) == 0 && tick % 100 >= 33) {  // thinking
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                continue;
            }
            const auto t0 = Clock::now();
            db.find_day(day);
            if (!db.write_field(kFieldMemo, memo + (keystrokes % 2 ? "字" : "")))
                state.SkipWithError("keystroke failed during the backup");
            longestKeystroke =
                std::max(longestKeystroke,
                         std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            ++keystrokes;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
    }
    state.counters["longest_keystroke_ms"] = longestKeystroke;
    state.counters["quiet_keystroke_ms"] = quietKeystroke;
    state.counters["worker_start_ms"] = longestStart;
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
