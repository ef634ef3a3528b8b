// Calendar benchmarks on the synthetic ten-year diary (with Latin words in the memos), through
// the real desk offscreen:
//   - repainting the shown month, with the marks of the days with an entry and without them
//   - rebuilding the days with an entry from the record summary (after every save)
//   - from choosing a search result to the highlighted, scrolled memo editor (the day's load
//     included), and the highlighting alone on a long memo
//   - opening the "那年今日" window on a day
//
//     QT_QPA_PLATFORM=offscreen build/bench/calendar_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <chrono>

#include "bench/synthetic_diary.h"
#include "desk/day_entries.h"
#include "desk/desk_window.h"
#include "desk/same_day_actions.h"
#include "desk/same_day_window.h"
#include "desk/search_highlight.h"
#include "platform/program_exit.h"
#include "platform/scripted_clock.h"
#include "platform/scripted_dialogs.h"
#include "platform/widgets/lunar_calendar.h"
#include "platform/widgets/sorted_list_box.h"
#include "store/memo_database.h"
#include "store/record_facility.h"

namespace ledgerleaf::bench {
namespace {

namespace fs = std::filesystem;

fs::path* diaryDir = nullptr;

void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// A desk on the diary, with the clock on a day in the middle of the ten years (2019-01-01).
struct Desk {
    Desk() : facility(*diaryDir), db(facility, *diaryDir) {
        clock.setNow(2019, 1, 1, 20, 0, 0);
        clock.setEventHook([] { QCoreApplication::processEvents(); });
        db.db_open();
        window = std::make_unique<DeskWindow>(DeskServices{db, dialogs, clock, exit, *diaryDir, 0});
        window->show();
        settle();
    }
    template <typename T>
    T* child(const char* name) {
        return window->findChild<T*>(QString::fromUtf8(name));
    }
    RecordFacility facility;
    MemoDatabase db;
    ScriptedDialogs dialogs;
    ScriptedClock clock;
    ScriptedProgramExit exit;
    std::unique_ptr<DeskWindow> window;
};

void BM_MonthRepaint(benchmark::State& state) {
    Desk desk;
    auto* calendar = desk.child<LunarCalendar>("日历");
    const bool marks = state.range(0) != 0;
    if (!marks)
        calendar->setEntrySource(nullptr);
    int marked = 0;
    for (int i = -7; i < 42; ++i) {
        const auto entry = calendar->dayEntry(QDate(2019, 1, 1).addDays(i));
        marked += entry.memo || entry.picture;
    }
    for (auto _ : state)
        calendar->repaint();
    state.counters["marked_days"] = marked;
}
BENCHMARK(BM_MonthRepaint)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_RebuildDayEntries(benchmark::State& state) {
    Desk desk;
    for (auto _ : state)
        desk.window->dayEntries().rebuild();
    state.counters["days"] = double(desk.window->dayEntries().all().size());
}
BENCHMARK(BM_RebuildDayEntries)->Unit(benchmark::kMicrosecond);

void BM_ChooseResultToHighlight(benchmark::State& state) {
    Desk desk;
    desk.child<QLineEdit>("搜索内容编辑框")->setText(QStringLiteral("park"));
    desk.child<QPushButton>("搜索按钮")->click();
    settle();
    auto* results = desk.child<SortedListBox>("搜索结果列表框");
    auto* calendar = desk.child<LunarCalendar>("日历");
    const int count = results->count();
    if (count < 2) {
        state.SkipWithError("too few results");
        return;
    }
    int row = 0;
    int hits = 0;
    for (auto _ : state) {
        row = (row + 7) % count;
        results->setCurrentRow(row);
        // The day loads through the calendar's queued date-set event; the highlight follows.
        while (desk.window->searchHighlight().shown() == 0)
            QCoreApplication::processEvents();
        hits += desk.window->searchHighlight().shown();
        // Another day without the keyword takes the highlight away again.
        state.PauseTiming();
        calendar->setDate(2048, 12, 31);
        settle();
        if (desk.window->searchHighlight().shown() != 0)
            state.SkipWithError("the highlight stayed");
        state.ResumeTiming();
    }
    state.counters["results"] = count;
    state.counters["hits_per_memo"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_ChooseResultToHighlight)->Unit(benchmark::kMillisecond)->UseRealTime();

// The highlighting alone, on the longest memo among the results.
void BM_HighlightLoadedMemo(benchmark::State& state) {
    Desk desk;
    auto* editor = desk.child<QPlainTextEdit>("备忘编辑框");
    const std::string memo = syntheticMemo(3000, 7, 20);
    editor->blockSignals(true);
    editor->setPlainText(QString::fromStdString(memo));
    editor->blockSignals(false);
    SearchHighlight highlight(editor);
    int hits = 0;
    for (auto _ : state) {
        highlight.expect("park");
        highlight.onDayLoaded();
        hits = highlight.shown();
        state.PauseTiming();
        highlight.onEdited();
        editor->moveCursor(QTextCursor::Start);
        state.ResumeTiming();
    }
    state.counters["hits"] = hits;
    state.counters["memo_chars"] = double(editor->toPlainText().size());
}
BENCHMARK(BM_HighlightLoadedMemo)->Unit(benchmark::kMicrosecond);

void BM_OpenSameDayWindow(benchmark::State& state) {
    Desk desk;
    int rows = 0;
    for (auto _ : state) {
        desk.window->sameDay().openWindow(QDate(2019, 1, 1));
        QCoreApplication::processEvents();
        state.PauseTiming();
        rows = desk.window->sameDay().window()->rows()->topLevelItemCount();
        desk.window->sameDay().window()->close();
        settle();
        state.ResumeTiming();
    }
    state.counters["groups"] = rows;
}
BENCHMARK(BM_OpenSameDayWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace ledgerleaf::bench

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const std::filesystem::path root = ledgerleaf::bench::benchFolder("ledgerleaf-calendar-bench");
    std::filesystem::path dir = root / "diary";
    std::filesystem::create_directories(dir);
    ledgerleaf::bench::SyntheticDiaryOptions options;
    options.latinEvery = 20;
    ledgerleaf::bench::writeSyntheticDiary(dir, options);
    ledgerleaf::bench::diaryDir = &dir;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return 0;
}
