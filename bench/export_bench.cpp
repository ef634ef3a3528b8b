// The two spreadsheet exports on the synthetic ten-year diary, plain and protected, from the
// click to the closing message, beside the bare work of the same export measured in the same
// run: reading every record, writing the pictures as files and deflating the memo text once at
// zlib's default level (as a workbook must). The parts of the export (putting the records in
// date order, the rows, the pictures, the workbook) are measured on their own beside them.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/synthetic_diary.h"
#include "core/date_time.h"
#include "core/utf8_path.h"
#include "desk/export_flow.h"
#include "platform/file_batch.h"
#include "platform/program_exit.h"
#include "platform/scripted_clock.h"
#include "platform/scripted_dialogs.h"
#include "platform/spreadsheet/xlsx_spreadsheet.h"
#include "store/memo_database.h"
#include "store/record_facility.h"

namespace ledgerleaf::bench {
namespace {

namespace fs = std::filesystem;

const std::string kPassword = "十年日记的密码";
constexpr int kResults = 1000;

fs::path benchRoot;

fs::path diaryDir(bool locked) {
    return benchRoot / (locked ? "protected" : "plain");
}

// The diary opened as the desk holds it; false (and the benchmark skipped) on failure.
struct OpenDiary {
    explicit OpenDiary(bool locked) : dir(diaryDir(locked)), facility(dir), db(facility, dir) {}
    bool open(benchmark::State& state, bool locked) {
        if (db.db_open(locked ? std::optional<std::string>(kPassword) : std::nullopt))
            return true;
        state.SkipWithError("open failed");
        return false;
    }
    // Removes what an export left in the program directory, outside the timing.
    void clean() {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(dir, error)) {
            const std::string name = utf8FromPath(entry.path().filename());
            if (name.find("-导出") != std::string::npos || name.rfind("temp.", 0) == 0 ||
                name == "bare")
                fs::remove_all(entry.path(), error);
        }
    }
    fs::path dir;
    RecordFacility facility;
    MemoDatabase db;
};

// The export as the desk runs it, into an .xlsx workbook that is not shown to anyone.
struct ExportRun {
    ExportRun(OpenDiary& d)
        : exporter({d.db, dialogs, clock, exit, d.dir, [] {
                        return std::make_unique<XlsxSpreadsheet>(
                            [](const fs::path&) { return true; });
                    }}) {}
    ScriptedDialogs dialogs;
    ScriptedClock clock;
    ScriptedProgramExit exit;
    ExportFlow exporter;
};

void reportDiary(benchmark::State& state, bool locked) {
    state.SetLabel(locked ? "protected" : "plain");
}

// The floor: every record read, the pictures written as files into `folder`, the memo text
// deflated once. Gives the deflated size.
std::size_t bareWork(MemoDatabase& db, const fs::path& folder) {
    std::string memos;
    db.for_each_record([&] {
        const double date = db.read_date();
        memos += db.read_memo();
        if (db.picture_empty())
            return;
        const Bytes picture = db.read_picture();
        std::ofstream out(folder / pathFromUtf8(dateTimeText(date) + "配图." + db.read_extension()),
                          std::ios::binary);
        out.write(reinterpret_cast<const char*>(picture.data()),
                  static_cast<std::streamsize>(picture.size()));
    });
    uLongf size = compressBound(static_cast<uLong>(memos.size()));
    std::vector<Bytef> out(size);
    compress2(out.data(), &size, reinterpret_cast<const Bytef*>(memos.data()),
              static_cast<uLong>(memos.size()), Z_DEFAULT_COMPRESSION);
    return size;
}

void BM_BareWork(benchmark::State& state) {
    const bool locked = state.range(0);
    OpenDiary d(locked);
    if (!d.open(state, locked))
        return;
    std::size_t deflated = 0;
    for (auto _ : state) {
        state.PauseTiming();
        d.clean();
        const fs::path folder = d.dir / "bare";
        fs::create_directory(folder);
        state.ResumeTiming();
        deflated = bareWork(d.db, folder);
    }
    state.counters["deflated_MB"] = static_cast<double>(deflated) / (1 << 20);
    reportDiary(state, locked);
    d.clean();
}
BENCHMARK(BM_BareWork)
    ->ArgName("protected")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The whole export from the click to the closing message.
void BM_WholeExport(benchmark::State& state) {
    const bool locked = state.range(0);
    OpenDiary d(locked);
    if (!d.open(state, locked))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        d.clean();
        ExportRun run(d);
        if (locked)
            run.dialogs.expectInput(kPassword);
        run.dialogs.expectMessage();
        state.ResumeTiming();
        run.exporter.export_all();
        state.PauseTiming();
        if (run.exit.ended() || !run.dialogs.unexpected().empty()) {
            state.SkipWithError("the export did not run through");
            break;
        }
        state.ResumeTiming();
    }
    reportDiary(state, locked);
    d.clean();
}
BENCHMARK(BM_WholeExport)
    ->ArgName("protected")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The goal's measure on a busy machine: the bare work and the whole export one right after the
// other in every iteration, so both meet the same load. Reports the export's time (manual
// time), the bare work's, their ratio over all iterations, and the ratio of the processor time
// both took (all threads).
void BM_WholeExportBesideBareWork(benchmark::State& state) {
    const bool locked = state.range(0);
    OpenDiary d(locked);
    if (!d.open(state, locked))
        return;
    using Clock = std::chrono::steady_clock;
    double bareSeconds = 0;
    double exportSeconds = 0;
    // Processor time of all threads: the work done, whatever else the machine runs.
    double bareCpu = 0;
    double exportCpu = 0;
    for (auto _ : state) {
        d.clean();
        const fs::path folder = d.dir / "bare";
        fs::create_directory(folder);
        const auto bareStart = Clock::now();
        const std::clock_t bareCpuStart = std::clock();
        bareWork(d.db, folder);
        bareCpu += static_cast<double>(std::clock() - bareCpuStart) / CLOCKS_PER_SEC;
        const double bare = std::chrono::duration<double>(Clock::now() - bareStart).count();
        d.clean();
        ExportRun run(d);
        if (locked)
            run.dialogs.expectInput(kPassword);
        run.dialogs.expectMessage();
        const auto exportStart = Clock::now();
        const std::clock_t exportCpuStart = std::clock();
        run.exporter.export_all();
        exportCpu += static_cast<double>(std::clock() - exportCpuStart) / CLOCKS_PER_SEC;
        const double whole = std::chrono::duration<double>(Clock::now() - exportStart).count();
        if (run.exit.ended() || !run.dialogs.unexpected().empty()) {
            state.SkipWithError("the export did not run through");
            break;
        }
        state.SetIterationTime(whole);
        bareSeconds += bare;
        exportSeconds += whole;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["bare_ms"] = n > 0 ? 1000 * bareSeconds / n : 0;
    state.counters["export_ms"] = n > 0 ? 1000 * exportSeconds / n : 0;
    state.counters["ratio"] = bareSeconds > 0 ? exportSeconds / bareSeconds : 0;
    state.counters["cpu_ratio"] = bareCpu > 0 ? exportCpu / bareCpu : 0;
    reportDiary(state, locked);
    d.clean();
}
BENCHMARK(BM_WholeExportBesideBareWork)
    ->ArgName("protected")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

// The results export of 1000 results (every third record), from the click to the closing
// message.
void BM_ResultsExport(benchmark::State& state) {
    const bool locked = state.range(0);
    OpenDiary d(locked);
    if (!d.open(state, locked))
        return;
    std::vector<std::optional<int>> numbers;
    for (int i = 0; i < kResults; ++i)
        numbers.push_back(1 + 3 * i);
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        d.clean();
        ExportRun run(d);
        run.dialogs.expectMessage();
        state.ResumeTiming();
        const std::clock_t cpuStart = std::clock();
        run.exporter.export_results(numbers);
        cpu += static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    }
    // Processor time of all threads, per export.
    state.counters["cpu_ms"] =
        state.iterations() > 0 ? 1000 * cpu / static_cast<double>(state.iterations()) : 0;
    reportDiary(state, locked);
    d.clean();
}
BENCHMARK(BM_ResultsExport)
    ->ArgName("protected")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The record numbers in date order, as the whole export takes them.
std::vector<int> dateOrder(MemoDatabase& db) {
    std::vector<std::pair<double, int>> order;
    db.for_each_summary([&](const RecordSummary& r) { order.emplace_back(r.date, r.number); });
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int> numbers;
    for (const auto& [date, number] : order)
        numbers.push_back(number);
    return numbers;
}

// Part: the records put in date order (in memory, from the dates the diary holds there).
void BM_PartDateOrder(benchmark::State& state) {
    const bool locked = state.range(0);
    OpenDiary d(locked);
    if (!d.open(state, locked))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(dateOrder(d.db).data());
    reportDiary(state, locked);
}
BENCHMARK(BM_PartDateOrder)
    ->ArgName("protected")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// Part: every row read in date order and handed to the workbook (kept in memory, not written,
// then freed).
void BM_PartRows(benchmark::State& state) {
    const bool locked = state.range(0);
    OpenDiary d(locked);
    if (!d.open(state, locked))
        return;
    const std::vector<int> order = dateOrder(d.db);
    for (auto _ : state) {
        XlsxSpreadsheet sheet([](const fs::path&) { return true; });
        sheet.open();
        int row = 1;
        for (const int number : order) {
            d.db.go_to_record(number);
            ++row;
            sheet.setCellText("a" + std::to_string(row), dateText(d.db.read_date()));
            sheet.setCellText("b" + std::to_string(row), d.db.read_memo());
            sheet.setCellText("c" + std::to_string(row), "当日图片请至本程序所在文件夹中查看");
        }
    }
    reportDiary(state, locked);
}
BENCHMARK(BM_PartRows)
    ->ArgName("protected")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// Part: the picture files, written and flushed to the disk as the export does it.
void BM_PartPictures(benchmark::State& state) {
    OpenDiary d(false);
    if (!d.open(state, false))
        return;
    std::vector<std::pair<std::string, Bytes>> pictures;
    d.db.for_each_record([&] {
        if (!d.db.picture_empty())
            pictures.emplace_back(dateTimeText(d.db.read_date()) + "配图.jpg", d.db.read_picture());
    });
    for (auto _ : state) {
        state.PauseTiming();
        d.clean();
        const fs::path folder = d.dir / "bare";
        fs::create_directory(folder);
        state.ResumeTiming();
        FileBatch batch;
        for (const auto& [name, bytes] : pictures)
            batch.write(
                folder / pathFromUtf8(name),
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        batch.waitFlushed();
    }
    state.counters["pictures"] = static_cast<double>(pictures.size());
    d.clean();
}
BENCHMARK(BM_PartPictures)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Part: the workbook of every row written to its file (sizing, escaping, deflating).
void BM_PartWorkbook(benchmark::State& state) {
    OpenDiary d(false);
    if (!d.open(state, false))
        return;
    const fs::path folder = d.dir / "bare";
    for (auto _ : state) {
        state.PauseTiming();
        d.clean();
        fs::create_directory(folder);
        XlsxSpreadsheet sheet([](const fs::path&) { return true; });
        sheet.open();
        int row = 1;
        d.db.for_each_record([&] {
            ++row;
            sheet.setCellText("a" + std::to_string(row), dateText(d.db.read_date()));
            sheet.setCellText("b" + std::to_string(row), d.db.read_memo());
            sheet.setCellText("c" + std::to_string(row), "当日图片请至本程序所在文件夹中查看");
        });
        sheet.autofit("c" + std::to_string(row));
        state.ResumeTiming();
        sheet.finish(folder);
    }
    d.clean();
}
BENCHMARK(BM_PartWorkbook)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace ledgerleaf::bench

// Writes the two diaries into a fresh folder under the system's temporary folder (or the
// folder in LEDGERLEAF_BENCH_DIR), runs the benchmarks, removes the folder.
int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    using namespace ledgerleaf::bench;
    benchmark::Initialize(&argc, argv);
    benchRoot = benchFolder("ledgerleaf-export-bench");
    for (bool locked : {false, true}) {
        SyntheticDiaryOptions options;
        if (locked)
            options.password = kPassword;
        fs::create_directories(diaryDir(locked));
        const SyntheticDiary written = writeSyntheticDiary(diaryDir(locked), options);
        if (!locked)
            std::cerr << "diary: " << written.dates.size() << " days, " << written.pictures
                      << " pictures, memos " << written.memoBytes / (1 << 20) << " MB\n";
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(benchRoot, ec);
    return 0;
}
