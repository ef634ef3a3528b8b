/*
 * Stands in for the COM automation in tests. Each member turns its call into a text line, which
 * call appends to the test's log before the optional answer decides the result. Three flags track
 * which objects a real program would hold, so a step whose object is missing fails without a log
 * line.
 */
#include "platform/spreadsheet/recording_automation.h"

#include <utility>

namespace ledgerleaf {

RecordingAutomation::RecordingAutomation(std::vector<std::string>& log, Answer answer)
    : log_(log), answer_(std::move(answer)) {}

RecordingAutomation::~RecordingAutomation() {
    log_.push_back("released");
}

// Logged before answering, so a call answered Failed or Unreachable still appears.
AutomationResult RecordingAutomation::call(const std::string& line) {
    log_.push_back(line);
    return answer_ ? answer_(line) : AutomationResult::Done;
}

AutomationResult RecordingAutomation::showApplication() {
    return call("Visible=true");
}

AutomationResult RecordingAutomation::addWorkbook() {
    const AutomationResult result = call("Workbooks.Add");
    workbook_ = result == AutomationResult::Done;
    return result;
}

AutomationResult RecordingAutomation::takeFirstSheet() {
    if (!workbook_)
        return AutomationResult::Failed;
    const AutomationResult result = call("Sheets.Item(1)");
    sheet_ = result == AutomationResult::Done;
    return result;
}

// Cleared first, as in the real takeRange, so a failed Range leaves nothing to write into.
AutomationResult RecordingAutomation::takeRange(const std::string& first, const std::string& last) {
    range_ = false;
    if (!sheet_)
        return AutomationResult::Failed;
    const AutomationResult result = call("Range(" + first + "," + last + ")");
    range_ = result == AutomationResult::Done;
    return result;
}

AutomationResult RecordingAutomation::setRangeText(const std::string& text) {
    if (!range_)
        return AutomationResult::Failed;
    return call("Value=" + text);
}

AutomationResult RecordingAutomation::setRangeTexts(const TextRows& rows) {
    if (!range_)
        return AutomationResult::Failed;
    // Rows {{"'a","'b"},{"'c","'d"}} log Value={'a|'b / 'c|'d}.
    std::string line = "Value={";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r > 0)
            line += " / ";
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            line += (c > 0 ? "|" : "") + rows[r][c];
    }
    return call(line + "}");
}

AutomationResult RecordingAutomation::autofitRange() {
    if (!range_)
        return AutomationResult::Failed;
    return call("AutoFit");
}

}  // namespace ledgerleaf
