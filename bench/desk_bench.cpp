// Desk benchmarks on the synthetic ten-year diary, through the real windows offscreen:
//   - start-up: from the start sequence to the desk visible (the 1000 ms splash excluded)
//   - one keystroke: a real key event in the memo editor and the event loop turn that saves it
//     and refreshes the month list, median and 99th percentile over 500 keystrokes
//   - typing on a slow disk (syncs 10 ms and 25 ms longer): 40 keys at 30 ms; the lag from the
//     last key until it is on disk, the longest event loop turn, syncs per commit
//   - typing throughput on this disk: keys per second that reach the disk
//   - the month list refresh alone
//   - storing a dropped 200 KB picture
// beside the baseline of one bare durable SQLite commit on the same disk.
//
//     QT_QPA_PLATFORM=offscreen build/bench/desk_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <thread>

#include "app/cover_window.h"
#include "app/start_sequence.h"
#include "bench/baseline_commit.h"
#include "bench/slow_sync_vfs.h"
#include "bench/synthetic_diary.h"
#include "core/date_time.h"
#include "core/utf8_path.h"
#include "desk/desk_window.h"
#include "desk/month_list.h"
#include "platform/program_exit.h"
#include "platform/scripted_clock.h"
#include "platform/scripted_dialogs.h"
#include "platform/widgets/picture_box.h"
#include "store/memo_database.h"
#include "store/record_facility.h"

namespace ledgerleaf::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path* diaryDir = nullptr;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// A fresh copy of the diary, for benchmarks that change it.
fs::path workCopy(const char* name) {
    const fs::path dir = diaryDir->parent_path() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* file : {"ledgerleaf.edb", "ledgerleaf.edt"})
        fs::copy_file(*diaryDir / file, dir / file);
    return dir;
}

// Everything a desk needs, on a copy of the diary, with the clock on a day in the middle of
// the ten years (2019-01-01).
struct Program {
    explicit Program(const fs::path& dir) : dir(dir), facility(dir), db(facility, dir) {
        clock.setNow(2019, 1, 1, 20, 0, 0);
        clock.setEventHook([] { QCoreApplication::processEvents(); });
    }
    fs::path dir;
    RecordFacility facility;
    MemoDatabase db;
    ScriptedDialogs dialogs;
    ScriptedClock clock;
    ScriptedProgramExit exit;
};

void BM_BaselineCommit(benchmark::State& state) {
    runBaselineCommit(state, diaryDir->parent_path() / "baseline.db");
}
BENCHMARK(BM_BaselineCommit)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StartUp(benchmark::State& state) {
    const fs::path dir = workCopy("startup");
    for (auto _ : state) {
        Program program(dir);
        CoverWindow cover;
        AppServices services{
            dir,        program.dialogs,           program.clock, program.exit, program.facility,
            program.db, "ledgerleaf-bench-startup"};
        StartSequence start(services, cover);
        start.run();
        settle();
        if (!start.desk() || !start.desk()->isVisible())
            state.SkipWithError("desk not shown");
        state.PauseTiming();
        program.facility.close_all();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// A desk on a fresh copy of the diary, the editor focused with the cursor at the end of the
// day's memo.
struct TypingDesk {
    explicit TypingDesk(const char* name)
        : program(workCopy(name)),
          opened(program.db.db_open()),
          desk(DeskServices{program.db, program.dialogs, program.clock, program.exit, program.dir,
                            0}) {
        desk.show();
        settle();
        editor = desk.findChild<QPlainTextEdit*>(QStringLiteral("备忘编辑框"));
        editor->setFocus();
        editor->moveCursor(QTextCursor::End);
    }
    // A key as the window system delivers it: a character, every other one a Backspace.
    void key(int i) {
        const bool erase = i % 2;
        QKeyEvent press(QEvent::KeyPress, erase ? Qt::Key_Backspace : 0, Qt::NoModifier,
                        erase ? QString() : QStringLiteral("字"));
        QCoreApplication::sendEvent(editor, &press);
    }
    Program program;
    bool opened;
    DeskWindow desk;
    QPlainTextEdit* editor = nullptr;
};

// One keystroke typed at leisure: the key event and the event loop turn that saves it, median
// and 99th percentile over 500 keystrokes.
void BM_Keystroke(benchmark::State& state) {
    TypingDesk typing("keystroke");
    std::vector<double> times;
    for (auto _ : state) {
        times.clear();
        for (int i = 0; i < 500; ++i) {
            const auto start = Clock::now();
            typing.key(i);
            QCoreApplication::processEvents();
            times.push_back(millisecondsSince(start));
            if (typing.desk.savePending())
                state.SkipWithError("the loop turn did not save");
        }
    }
    if (typing.program.exit.ended())
        state.SkipWithError("a save failed");
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["p99_ms"] = times[times.size() * 99 / 100];
    state.counters["memo_chars"] = typing.editor->toPlainText().size();
}
BENCHMARK(BM_Keystroke)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Keys arriving on a fixed schedule whether or not the event loop is free, as the window system
// queues them: every key that is due is delivered before the loop takes its next turn (where
// the save runs). Reports the time from the last key until its text is on disk, the longest
// loop turn (the longest time the window could not react), the syncs per commit of the memo,
// and the keys per second from the first key until the last one was on disk.
struct TypingRun {
    double lagMs = 0;
    double longestTurnMs = 0;
    double syncsPerCommit = 0;
    double keysPerSecond = 0;
    int commits = 0;
    double medianCommitTurnMs = 0;
    bool failed = false;
};

TypingRun typeOnSchedule(TypingDesk& typing, int keys, std::chrono::microseconds interval) {
    TypingRun run;
    SlowSyncVfs::reset();
    const auto start = Clock::now();
    auto lastKeyAt = start;
    int next = 0;
    std::vector<double> commitTurns;
    while (next < keys || typing.desk.savePending()) {
        // The keys that are queued when the loop gets to them.
        const auto turnStart = Clock::now();
        while (next < keys && start + next * interval <= turnStart) {
            typing.key(next);
            lastKeyAt = start + next * interval;
            ++next;
        }
        const int commitsBefore = SlowSyncVfs::companionSyncs();
        QCoreApplication::processEvents();
        const double turn = millisecondsSince(turnStart);
        run.longestTurnMs = std::max(run.longestTurnMs, turn);
        if (SlowSyncVfs::companionSyncs() > commitsBefore)
            commitTurns.push_back(turn);
        if (next < keys)
            std::this_thread::sleep_until(
                std::min(start + next * interval, Clock::now() + std::chrono::milliseconds(1)));
    }
    const auto done = Clock::now();
    run.lagMs = std::chrono::duration<double, std::milli>(done - lastKeyAt).count();
    run.keysPerSecond = keys / std::chrono::duration<double>(done - start).count();
    run.syncsPerCommit = SlowSyncVfs::companionSyncs()
                             ? double(SlowSyncVfs::syncs()) / SlowSyncVfs::companionSyncs()
                             : 0;
    run.commits = SlowSyncVfs::companionSyncs();
    if (!commitTurns.empty()) {
        std::sort(commitTurns.begin(), commitTurns.end());
        run.medianCommitTurnMs = commitTurns[commitTurns.size() / 2];
    }
    run.failed = typing.program.exit.ended();
    return run;
}

// 40 keys at 30 ms on a disk whose syncs take the given milliseconds longer.
void BM_SlowDiskTyping(benchmark::State& state) {
    TypingDesk typing("slow-disk");
    TypingRun run;
    SlowSyncVfs::setDelay(std::chrono::milliseconds(state.range(0)));
    for (auto _ : state)
        run = typeOnSchedule(typing, 40, std::chrono::milliseconds(30));
    SlowSyncVfs::setDelay(std::chrono::milliseconds(0));
    if (run.failed)
        state.SkipWithError("a save failed");
    state.counters["lag_after_last_key_ms"] = run.lagMs;
    state.counters["longest_loop_turn_ms"] = run.longestTurnMs;
    state.counters["syncs_per_commit"] = run.syncsPerCommit;
    state.counters["commits"] = run.commits;
    state.counters["median_commit_turn_ms"] = run.medianCommitTurnMs;
}
BENCHMARK(BM_SlowDiskTyping)
    ->ArgName("sync_delay_ms")
    ->Arg(10)
    ->Arg(25)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// Keys as fast as the window system can deliver them (2000 keys, one every 0.5 ms), on this
// disk: how many keys per second reach the disk.
void BM_TypingThroughput(benchmark::State& state) {
    TypingDesk typing("throughput");
    TypingRun run;
    for (auto _ : state)
        run = typeOnSchedule(typing, 2000, std::chrono::microseconds(500));
    if (run.failed)
        state.SkipWithError("a save failed");
    // Keys come faster than the editor itself takes them in, so the lag and the loop turns
    // measure the editor here; the commits show how few saves the keys cost.
    state.counters["keys_per_s"] = run.keysPerSecond;
    state.counters["syncs_per_commit"] = run.syncsPerCommit;
    state.counters["commits"] = run.commits;
}
BENCHMARK(BM_TypingThroughput)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_RefreshMonthList(benchmark::State& state) {
    Program program(*diaryDir);
    program.db.db_open();
    DeskWindow desk(
        DeskServices{program.db, program.dialogs, program.clock, program.exit, *diaryDir, 0});
    for (auto _ : state)
        desk.monthList().refresh_month_list();
}
BENCHMARK(BM_RefreshMonthList)->Unit(benchmark::kMicrosecond);

// A JPEG of noise just under 200 KB.
QString writeLargePicture(const fs::path& dir) {
    QImage image(420, 320, QImage::Format_RGB32);
    QRandomGenerator random(11);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random.generate());
    int quality = 95;
    QByteArray bytes;
    do {
        bytes.clear();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG", quality);
        quality -= 5;
    } while (bytes.size() > 204800 && quality > 10);
    const QString path = QString::fromStdString(utf8FromPath(dir / "noise.jpg"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

void BM_StorePicture(benchmark::State& state) {
    const fs::path dir = workCopy("picture");
    const QString path = writeLargePicture(dir);
    Program program(dir);
    program.db.db_open();
    DeskWindow desk(DeskServices{program.db, program.dialogs, program.clock, program.exit, dir, 0});
    desk.show();
    settle();
    auto* box = desk.findChild<PictureBox*>(QStringLiteral("图片框"));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    for (auto _ : state) {
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(box, &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &drop);
        // The same file again would be an unchanged value: make every drop a real write.
        state.PauseTiming();
        if (!program.db.find_day(program.clock.today()) || program.db.picture_empty())
            state.SkipWithError("the picture was not stored");
        program.db.write_field(kFieldPicture, Bytes());
        state.ResumeTiming();
    }
    if (!program.dialogs.shown().empty())
        state.SkipWithError("the drop was refused");
    state.counters["KB"] = QFileInfo(path).size() / 1024.0;
}
BENCHMARK(BM_StorePicture)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
}  // namespace ledgerleaf::bench

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    ledgerleaf::bench::SlowSyncVfs::install();
    const std::filesystem::path root = ledgerleaf::bench::benchFolder("ledgerleaf-desk-bench");
    std::filesystem::path dir = root / "diary";
    std::filesystem::create_directories(dir);
    ledgerleaf::bench::writeSyntheticDiary(dir);
    ledgerleaf::bench::diaryDir = &dir;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return 0;
}
