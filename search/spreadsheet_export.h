#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/progress.h"
#include "platform/spreadsheet/spreadsheet.h"

namespace ledgerleaf {

class Clock;
class Dialogs;
class FileBatch;
class MemoDatabase;
class ProgramExit;

// The two exports of diary days into a spreadsheet, with the picture of each exported day
// written as a file into an export folder in the program directory.
//
// The sheet gets the header row "日期", "备忘", "当日配图" and one row per exported day: its date
// text, its memo unchanged and "当日图片请至本程序所在文件夹中查看". A day with a picture also
// gets the file "<date-time text>配图.<extension>" in the export folder (replacing a file of
// that name). Characters a file name cannot hold in a stored extension become "_", so a
// picture never lands outside the export folder.
//
// Failures that leave the export in doubt show their message, close all databases and end the
// program with exit code 0 through ProgramExit; a stop half-way first saves a workbook file with
// the rows written so far and names it in the message. When the workbook is a file, the closing
// message ends with a line naming its full path. The memo database ("ledgerleaf") is the current
// database again after every export that does not end the program.
class SpreadsheetExport {
  public:
    struct Services {
        MemoDatabase& db;
        Dialogs& dialogs;
        Clock& clock;
        ProgramExit& exit;
        std::filesystem::path programDir;
        SpreadsheetFactory makeSpreadsheet;
        // Shows how far an export is (days written of all days); none shows nothing.
        Progress* progress = nullptr;
    };

    explicit SpreadsheetExport(Services services);
    ~SpreadsheetExport();
    SpreadsheetExport(const SpreadsheetExport&) = delete;
    SpreadsheetExport& operator=(const SpreadsheetExport&) = delete;

    // Every record of the memo database in date order (equal dates in record order), read
    // from the diary itself in that order; a protected diary asks for its password first. The
    // pictures go to "<date text of today>-导出全库图片", one folder per day, reused after the user
    // agrees; a file of that name stops the export with a message and stays untouched.
    void export_all();

    // The days of the search result list, in list order: `recordNumbers` holds the record
    // number each list item carries. Items without one (the list's message items) and numbers
    // that no longer name a record are skipped, so every row is a real day. The pictures go to
    // a new folder "<date-time text of the moment>-导出搜索结果图片"; when that name is taken
    // (two exports in one second), the first free one of "... (2)", "... (3)", ...
    void export_results(const std::vector<std::optional<int>>& recordNumbers);

  private:
    void openSheet();
    void keepProgressShown();
    // Writes row `row` of the sheet from the record under the cursor of the current database;
    // false when the program was ended.
    // `pictures` takes the picture file.
    bool writeRow(int row, const std::filesystem::path& folder, FileBatch& pictures);
    // Fits and hands over the workbook while the picture files go to the disk. Gives the
    // closing message `closing`, with the workbook's path when it is a file; nothing when the
    // program was ended.
    std::string finishExport(int lastRow, const std::filesystem::path& folder, FileBatch& pictures,
                             const char* closing);
    std::optional<std::filesystem::path> createResultsFolder(double moment);
    void fatal(const std::string& text);
    // The stop half-way: the rows up to `lastRow` are saved first where the workbook is a file.
    void fatalKeepingRows(const char* text, int lastRow, const std::filesystem::path& folder);
    void tell(const std::string& text);

    Services s_;
    // The export's progress while its rows are written; ended before any message is shown.
    std::optional<ProgressTask> task_;
    // Kept from one export to the next, as the spreadsheet program stays open with it.
    std::unique_ptr<Spreadsheet> sheet_;
};

}  // namespace ledgerleaf
