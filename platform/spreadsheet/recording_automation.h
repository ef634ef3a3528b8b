#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/spreadsheet/spreadsheet_automation.h"

namespace ledgerleaf {

// A spreadsheet program for tests, without any automation underneath: each call is appended to
// a log the test owns, as the program would see it ("Visible=true", "Workbooks.Add",
// "Sheets.Item(1)", "Range(a2,c3)", "Value='x", "Value={'a|'b|'c / 'd|'e|'f}", "AutoFit"), and
// answered by `answer` (Done when none is given). Like the real one, a call whose object is
// missing (the sheet when Add or Item failed, the range when Range failed) fails without
// reaching the program, so it is not logged. Its release is logged as "released".
class RecordingAutomation : public SpreadsheetAutomation {
  public:
    using Answer = std::function<AutomationResult(const std::string& call)>;

    explicit RecordingAutomation(std::vector<std::string>& log, Answer answer = {});
    ~RecordingAutomation() override;

    AutomationResult showApplication() override;
    AutomationResult addWorkbook() override;
    AutomationResult takeFirstSheet() override;
    AutomationResult takeRange(const std::string& first, const std::string& last) override;
    AutomationResult setRangeText(const std::string& text) override;
    AutomationResult setRangeTexts(const TextRows& rows) override;
    AutomationResult autofitRange() override;

  private:
    AutomationResult call(const std::string& line);

    std::vector<std::string>& log_;
    Answer answer_;
    bool workbook_ = false;
    bool sheet_ = false;
    bool range_ = false;
};

}  // namespace ledgerleaf
