/*
 * Test double for Spreadsheet. Each call becomes a SpreadsheetCall that record appends to the
 * test's log before running the optional hook. operator<< prints a call in a short form such as
 * set a1 "x". The destructor logs Released directly, without the hook.
 */
#include "platform/spreadsheet/recording_spreadsheet.h"

#include <utility>

#include "core/utf8_path.h"

namespace ledgerleaf {

std::ostream& operator<<(std::ostream& out, const SpreadsheetCall& call) {
    switch (call.kind) {
        case SpreadsheetCall::Kind::Open:
            return out << "open";
        case SpreadsheetCall::Kind::SetCellText:
            return out << "set " << call.cell << " \"" << call.text << "\"";
        case SpreadsheetCall::Kind::Autofit:
            return out << "autofit " << call.cell;
        case SpreadsheetCall::Kind::Finish:
            return out << "finish " << call.text;
        case SpreadsheetCall::Kind::Released:
            return out << "released";
    }
    return out;
}

RecordingSpreadsheet::RecordingSpreadsheet(std::vector<SpreadsheetCall>& log,
                                           std::function<void(const SpreadsheetCall&)> hook,
                                           bool finishSucceeds, std::string savedName)
    : log_(log),
      hook_(std::move(hook)),
      finishSucceeds_(finishSucceeds),
      savedName_(std::move(savedName)) {}

RecordingSpreadsheet::~RecordingSpreadsheet() {
    log_.push_back({SpreadsheetCall::Kind::Released, {}, {}});
}

// Appended before the hook runs, so a hook reading the log sees this call.
void RecordingSpreadsheet::record(SpreadsheetCall call) {
    log_.push_back(call);
    if (hook_)
        hook_(call);
}

void RecordingSpreadsheet::open() {
    record({SpreadsheetCall::Kind::Open, {}, {}});
}

void RecordingSpreadsheet::setCellText(const std::string& cell, const std::string& text) {
    record({SpreadsheetCall::Kind::SetCellText, cell, text});
}

void RecordingSpreadsheet::autofit(const std::string& cell) {
    record({SpreadsheetCall::Kind::Autofit, cell, {}});
}

// waiting runs once, before the call is logged. Told to fail, finish returns not kept. With no
// savedName it returns kept with no file, as a live application would. Otherwise the file is
// exportFolder/savedName, for example out/book.xlsx.
FinishedWorkbook RecordingSpreadsheet::finish(const std::filesystem::path& exportFolder,
                                              const std::function<void()>& waiting) {
    if (waiting)
        waiting();
    record({SpreadsheetCall::Kind::Finish, {}, utf8FromPath(exportFolder)});
    if (!finishSucceeds_)
        return {false, {}};
    if (savedName_.empty())
        return {};
    return {true, exportFolder / pathFromUtf8(savedName_)};
}

}  // namespace ledgerleaf
