// Resident memory of the whole program once the desk has settled on the synthetic ten-year
// diary: after a first start of the day (the daily backup and the check of every value run)
// beside a start when today's backup exists already (only the check runs). Run without
// arguments: it writes the diary into a temporary folder and measures each case in a fresh
// process.
//
//     QT_QPA_PLATFORM=offscreen build/bench/desk_memory
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include "app/cover_window.h"
#include "app/start_sequence.h"
#include "bench/synthetic_diary.h"
#include "desk/desk_window.h"
#include "desk/diary_check.h"
#include "platform/program_exit.h"
#include "platform/scripted_clock.h"
#include "platform/scripted_dialogs.h"
#include "store/backup_folder.h"
#include "store/memo_database.h"
#include "store/record_facility.h"

namespace {

namespace fs = std::filesystem;

double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024;
    return -1;
}

void waitFor(int milliseconds, const std::function<bool()>& done = {}) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds && !(done && done())) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
}

// One start of the program on `dir`, settled: the desk open, the daily backup (when one is
// due) and the check done.
int measure(const fs::path& dir, const char* label) {
    using namespace ledgerleaf;
    RecordFacility facility(dir);
    MemoDatabase db(facility, dir);
    ScriptedDialogs dialogs;
    ScriptedClock clock;
    ScriptedProgramExit exit;
    clock.setNow(2019, 1, 1, 20, 0, 0);
    clock.setEventHook([] { QCoreApplication::processEvents(); });
    CoverWindow cover;
    AppServices services{dir, dialogs, clock, exit, facility, db, "ledgerleaf-bench-memory"};
    services.computerName = "BENCH";
    StartSequence start(services, cover);
    start.run();
    if (!start.desk()) {
        std::cerr << "desk not shown\n";
        return 1;
    }
    bool checked = false;
    QObject::connect(&start.desk()->diaryCheck(), &DiaryCheck::finished, [&] { checked = true; });
    waitFor(120000, [&] { return checked && !listBackups(backupRootOf(dir), 43466).empty(); });
    waitFor(1000);
    std::cout << label << ": " << residentMegabytes() << " MB resident" << std::endl;
    facility.close_all();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        const fs::path dir = fs::temp_directory_path() /
                             ("ledgerleaf-desk-rss-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        ledgerleaf::bench::writeSyntheticDiary(dir);
        const std::string self = "\"" + std::string(argv[0]) + "\" \"" + dir.string() + "\"";
        const int first = std::system((self + " first").c_str());
        const int again = std::system((self + " again").c_str());
        fs::remove_all(dir);
        return first == 0 && again == 0 ? 0 : 1;
    }
    QApplication app(argc, argv);
    const std::string mode = argc > 2 ? argv[2] : "first";
    return measure(argv[1], mode == "first" ? "first start of the day (daily backup taken)"
                                            : "start with today's backup present");
}
