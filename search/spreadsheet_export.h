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
class FileBatch;
class MemoDatabase;

// How an export ended. Only the two failures that leave the export in doubt end the program;
// the caller says each outcome to the user and ends the program where asked to.
struct [[nodiscard]] ExportResult {
    enum class Kind {
        // Every row is written and the workbook handed over (see `workbook`).
        Done,
        // The protected diary's password was wrong or not given; nothing was written.
        WrongPassword,
        // A file holds the name of the export folder (`folderName`); nothing was written and
        // the file was not touched.
        FolderIsAFile,
        // The user did not want a second export into today's folder; nothing was written.
        NotAgain,
        // The export folder could not be made.
        FolderFailed,
        // A picture file could not be written; `workbook` holds the rows written until then.
        PictureFailed,
    };

    Kind kind = Kind::Done;
    // For Done and PictureFailed: whether the workbook was kept, and its file when it is one.
    FinishedWorkbook workbook{false, {}};
    // For a Done export of every record: whether today's folder was there already.
    bool folderReused = false;
    // For FolderIsAFile: the folder's name.
    std::string folderName;

    bool endsProgram() const { return kind == Kind::FolderFailed || kind == Kind::PictureFailed; }
};

// What an export needs to know from the user, asked when it needs it.
class ExportQuestions {
  public:
    virtual ~ExportQuestions() = default;
    // The protected diary's password; empty when the user gave none.
    virtual std::string password() = 0;
    // Whether the pictures are to go into today's folder once more.
    virtual bool exportAgainToday() = 0;
};

// The two exports of diary days into a spreadsheet, with the picture of each exported day
// written as a file into an export folder in the program directory.
//
// The sheet gets the header row "日期", "备忘", "当日配图" and one row per exported day: its date
// text, its memo unchanged and "当日图片请至本程序所在文件夹中查看". A day with a picture also
// gets the file "<date-time text>配图.<extension>" in the export folder (replacing a file of
// that name). Characters a file name cannot hold in a stored extension become "_", so a
// picture never lands outside the export folder.
//
// The exports show nothing and end nothing: each returns how it ended. A stop half-way first
// saves a workbook file with the rows written so far. The memo database ("ledgerleaf") is the
// current database again after every export whose result does not end the program; after one
// that does, the caller closes the databases.
class SpreadsheetExport {
  public:
    struct Services {
        MemoDatabase& db;
        Clock& clock;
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
    // agrees; a file of that name stops the export and stays untouched.
    ExportResult export_all(ExportQuestions& questions);

    // The days of the search result list, in list order: `recordNumbers` holds the record
    // number each list item carries. Items without one (the list's message items) and numbers
    // that no longer name a record are skipped, so every row is a real day. The pictures go to
    // a new folder "<date-time text of the moment>-导出搜索结果图片"; when that name is taken
    // (two exports in one second), the first free one of "... (2)", "... (3)", ...
    ExportResult export_results(const std::vector<std::optional<int>>& recordNumbers);

  private:
    void openSheet();
    void keepProgressShown();
    // Writes row `row` of the sheet from the record under the cursor of the current database;
    // `pictures` takes the picture file. False when the picture could not be written.
    bool writeRow(int row, const std::filesystem::path& folder, FileBatch& pictures);
    // Fits and hands over the workbook while the picture files go to the disk.
    ExportResult finishExport(int lastRow, const std::filesystem::path& folder,
                              FileBatch& pictures);
    // The stop half-way at a picture: the rows up to `lastRow` are saved first where the
    // workbook is a file.
    ExportResult stopAtPicture(int lastRow, const std::filesystem::path& folder);
    std::optional<std::filesystem::path> createResultsFolder(double moment);

    Services s_;
    // The export's progress while its rows are written; ended when the export returns.
    std::optional<ProgressTask> task_;
    // Kept from one export to the next, as the spreadsheet program stays open with it.
    std::unique_ptr<Spreadsheet> sheet_;
};

}  // namespace ledgerleaf
