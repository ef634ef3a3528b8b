#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/spreadsheet/spreadsheet.h"

namespace ledgerleaf {

class Clock;
class Dialogs;
class MemoDatabase;
class ProgramExit;
class RecordFacility;

// Everything the start sequence is handed by the program entry (or by a test).
struct AppServices {
    std::filesystem::path programDir;
    Dialogs& dialogs;
    Clock& clock;
    ProgramExit& exit;
    RecordFacility& facility;
    MemoDatabase& db;
    // Name of the single-instance guard: "ledgerleafv3" in the program.
    std::string instanceName = "ledgerleafv3";
    // The spreadsheet the exports write into; the desktop's .xlsx workbook unless a test gives
    // another.
    SpreadsheetFactory makeSpreadsheet;
    // This computer's name as backup folders carry it (see computerNameForFolder); the system's
    // in the program, a name of their own in tests (empty: folders of the earlier form).
    std::string computerName;
    // The wall-clock time in seconds since 1970 UTC for the lock file beside the diary; the
    // system's unless a test gives another.
    std::function<std::int64_t()> wallSeconds;
};

}  // namespace ledgerleaf
