#pragma once

#include <string>
#include <vector>

namespace ledgerleaf {

// How one call on a spreadsheet program's automation interface ended.
enum class AutomationResult {
    Done,
    // The program refused the call (it raised an error, or the object the call needs is
    // missing); its next call may well work.
    Failed,
    // The call did not reach the program: it is gone (closed by the user, crashed), or it
    // refuses every call for now (busy); more calls right away would fare no better.
    Unreachable,
};

// Rows of cell texts (UTF-8), each row as long as the others.
using TextRows = std::vector<std::vector<std::string>>;

// A spreadsheet program (Excel, or WPS Office's spreadsheet, which takes the same names) driven
// through its automation interface: one member per call the exports make, on the objects the
// previous calls returned. The application exists when this object does; a member whose object
// is missing (no workbook was added, no range taken) fails without calling anything. No member
// throws. Destroying it gives up every reference it holds, leaving the program running with its
// workbook open and unsaved.
class SpreadsheetAutomation {
  public:
    virtual ~SpreadsheetAutomation() = default;

    // application.Visible := true
    virtual AutomationResult showApplication() = 0;
    // application.Workbooks, then its Add() without a template: the new workbook is kept.
    virtual AutomationResult addWorkbook() = 0;
    // application.Sheets (those of the active workbook), then Item(1): the target sheet.
    virtual AutomationResult takeFirstSheet() = 0;
    // target sheet.Range(first, last): the current range from now on (the previous one is given
    // up, also when this call fails). `first` and `last` are one-cell addresses such as "a1".
    virtual AutomationResult takeRange(const std::string& first, const std::string& last) = 0;
    // current range.Value := `text`, one text for the range.
    virtual AutomationResult setRangeText(const std::string& text) = 0;
    // current range.Value := `rows`, one text per cell, as a two-dimensional array.
    virtual AutomationResult setRangeTexts(const TextRows& rows) = 0;
    // current range.AutoFit()
    virtual AutomationResult autofitRange() = 0;
};

}  // namespace ledgerleaf
