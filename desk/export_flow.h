#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/progress.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "search/spreadsheet_export.h"

namespace ledgerleaf {

class Clock;
class Dialogs;
class MemoDatabase;
class ProgramExit;

// The two exports as the user meets them: the password and the second export of a day are
// asked in boxes, every outcome is said in a box "注意！", and an export that failed half-way
// closes the databases and ends the program with exit code 0. When the workbook is a file, the
// closing message ends with a line naming its full path; after a stop half-way it names the file
// that holds the rows written until then.
class ExportFlow {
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

    explicit ExportFlow(Services services);

    // Every record of the memo database (see SpreadsheetExport::export_all).
    void export_all();
    // The days of the search result list (see SpreadsheetExport::export_results).
    void export_results(const std::vector<std::optional<int>>& recordNumbers);

  private:
    // Says how the export ended; `closing` is the message of a finished one.
    void tell(const ExportResult& result, const char* closing);

    MemoDatabase& db_;
    Dialogs& dialogs_;
    ProgramExit& exit_;
    SpreadsheetExport export_;
};

}  // namespace ledgerleaf
