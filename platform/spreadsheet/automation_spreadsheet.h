#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/spreadsheet/spreadsheet.h"
#include "platform/spreadsheet/spreadsheet_automation.h"
#include "platform/spreadsheet/spreadsheet_cell.h"

namespace ledgerleaf {

// The text a cell is given through automation, so that the spreadsheet program keeps it as
// that text: a leading apostrophe (which the program takes as "this is a text" and does not
// show), except on an empty text. Without it the program reads what it is given as if it were
// typed in: a memo beginning with "=" becomes a formula (or an error that leaves the cell
// empty), "001" the number 1.
std::string automationCellText(const std::string& text);

// The spreadsheet as a live spreadsheet program driven through its automation interface; the
// workbook stays open and unsaved in the program, for the user to save.
//
// open() makes the application visible, then adds a workbook and takes its first sheet, each
// guarded on its own: a failed Visible does not stop the workbook, a failed Add leaves no sheet,
// and without a sheet the cell writes and the fit do nothing. No failure is reported.
//
// Cells are written in blocks. The exports write their cells row by row, A, B, C in each; one
// Range(first, last).Value call with a rows-by-columns array of texts gives the sheet exactly
// what the same cells written one at a time (Range(cell, cell).Value each) would give: the
// program takes each element of the array as if it were assigned to its cell alone. The rows
// are gathered into blocks of up to `rowsPerBlock` rows and written when a block is full, when
// showWritten(), autofit() or finish() is called, and when the spreadsheet is released. Only
// the rows of an unfinished block wait, and the exports call showWritten() before they ask or
// tell the user anything (after the header row among others), so the sheet behind a question or
// a message holds every row written until then, and rows appear as the export goes on.
//
// A block the program refuses (a text it will not take in an array, say) is written again one
// cell at a time with Range(cell, cell).Value, so every cell the program takes alone is in the
// sheet, as it would be had every cell been written alone; a failure half-way keeps all the
// rows before it. A block the call did not reach (the program gone or busy) is not retried
// cell by cell, but each later block is still tried.
//
// A cell written out of that order (another column first, a row skipped or written twice)
// first writes what is gathered and is then written alone. An address that is not one cell is
// ignored.
//
// autofit() calls AutoFit on the one cell given (C of the last row), taking that cell as a range
// of its own first unless it is the current range already.
class AutomationSpreadsheet : public Spreadsheet {
  public:
    static constexpr int kRowsPerBlock = 100;

    explicit AutomationSpreadsheet(std::unique_ptr<SpreadsheetAutomation> application,
                                   int rowsPerBlock = kRowsPerBlock);
    // Writes the rows still gathered, then gives up the program's objects (the program stays
    // open with its workbook).
    ~AutomationSpreadsheet() override;
    AutomationSpreadsheet(const AutomationSpreadsheet&) = delete;
    AutomationSpreadsheet& operator=(const AutomationSpreadsheet&) = delete;

    void open() override;
    void setCellText(const std::string& cell, const std::string& text) override;
    void showWritten() override;
    void autofit(const std::string& cell) override;
    // Writes what is gathered; the workbook stays in the program: kept, no file.
    FinishedWorkbook finish(const std::filesystem::path& exportFolder,
                            const std::function<void()>& waiting = {}) override;

  private:
    void writeBlock();
    void writeAlone(const SpreadsheetCell& cell, const std::string& text);
    AutomationResult takeRange(const SpreadsheetCell& first, const SpreadsheetCell& last);

    std::unique_ptr<SpreadsheetAutomation> app_;
    int rowsPerBlock_;
    bool haveSheet_ = false;
    // The gathered rows: the first at sheet row `blockTop_`, all but the last complete.
    int blockTop_ = 0;
    TextRows block_;
    // The width of a complete row of the block; 0 while the block has one row.
    std::size_t blockWidth_ = 0;
    // The range taken last, as its first and last cell; none when it was given up.
    std::optional<std::pair<SpreadsheetCell, SpreadsheetCell>> current_;
};

}  // namespace ledgerleaf
