#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/spreadsheet/spreadsheet.h"

namespace ledgerleaf {

class MemoDatabase;
class Dialogs;
class Clock;
class ProgramExit;
class FontDialog;
class DiaryBackups;
class DiaryCheck;

// What the desk is given by the start sequence: the memo database (open and current), the
// boxes, the clock, the way to end the program, and the program directory.
struct DeskServices {
    MemoDatabase& db;
    Dialogs& dialogs;
    Clock& clock;
    ProgramExit& exit;
    std::filesystem::path programDir;
    // Whether the memo database was found encrypted at start.
    bool encryptedAtStart = false;
    // The primary screen's width in pixels; the real screen unless a test sets another.
    std::function<int()> screenWidth;
    // The font dialog; the platform's own unless a test gives another.
    FontDialog* fontDialog = nullptr;
    // Starts the system calculator; the real one unless a test gives another.
    std::function<bool()> startCalculator;
    // Shows a folder in the file manager; the desktop's own unless a test gives another.
    std::function<bool(const std::filesystem::path&)> openFolder;
    // Asks for a diary file to merge (title, folder to start in); the platform's box for opening
    // a file unless a test gives another. Nothing when the user cancels.
    std::function<std::optional<std::filesystem::path>(const std::string&,
                                                       const std::filesystem::path&)>
        chooseDiaryFile;
    // The spreadsheet the exports write into; the desktop's .xlsx workbook unless a test gives
    // another.
    SpreadsheetFactory makeSpreadsheet;
    // A steady clock in seconds for the progress windows of long tasks; the system's unless a
    // test gives another.
    std::function<double()> progressSeconds;
    // The diary's backups; set by the desk window for its behaviours.
    DiaryBackups* backups = nullptr;
    // Whether the desk takes the daily backup once it is open. The program turns it on; tests
    // of other behaviours leave it off, so no backup reads the diary beside them.
    bool dailyBackups = false;
    // The check of every memo and picture once the desk is open; set by the desk window.
    DiaryCheck* diaryCheck = nullptr;
    // Whether the desk starts that check once it is open. The program turns it on; tests of
    // other behaviours leave it off.
    bool checkDiary = false;
    // This computer's name as its backup folders carry it (empty: folders of the earlier form).
    std::string computerName;
    // While another program holds the diary, how often a waiting save is tried again.
    int saveRetryMilliseconds = 1000;
};

}  // namespace ledgerleaf
