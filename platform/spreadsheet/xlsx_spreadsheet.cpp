#include "platform/spreadsheet/xlsx_spreadsheet.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <utility>
#include <vector>

#include "core/utf8_path.h"
#include "platform/file_system.h"
#include "platform/narrow_path.h"
#include "platform/spreadsheet/xlsx_spreadsheet_text.h"

namespace ledgerleaf {

namespace fs = std::filesystem;

namespace {

// The widest column the spreadsheet program allows, and the width of a new column.
constexpr double kMaxColumnWidth = 255;
constexpr double kDefaultColumnWidth = LXW_DEF_COL_WIDTH;
// The text width that gives the widest column (one is added for the margin).
constexpr int kWidestText = static_cast<int>(kMaxColumnWidth) - 1;
// How often the caller hears from finish() while the workbook is written.
constexpr std::chrono::milliseconds kWaitingEvery{40};
// Tries for a free workbook name before giving up.
constexpr int kMaxNameTries = 1000;

fs::path candidateName(const fs::path& folder, const std::string& stem, int attempt) {
    std::string name = stem;
    if (attempt > 1)
        name += "(" + std::to_string(attempt) + ")";
    return folder / pathFromUtf8(name + ".xlsx");
}

}  // namespace

XlsxSpreadsheet::XlsxSpreadsheet(FileOpener openFile) : openFile_(std::move(openFile)) {}

void XlsxSpreadsheet::open() {
    open_ = true;
}

void XlsxSpreadsheet::setCellText(const std::string& cell, const std::string& text) {
    if (!open_)
        return;
    if (const auto at = parseCellAddress(cell))
        cells_[*at] = text;
}

void XlsxSpreadsheet::autofit(const std::string& cell) {
    if (open_ && parseCellAddress(cell))
        fitColumns_ = true;
}

bool XlsxSpreadsheet::write(const fs::path& file) const {
    // The library keeps every part of the workbook (the memo texts among them) in temporary
    // files until it zips them. They are made in the workbook's own folder, not in the
    // system's temporary folder: a diary carried on a stick leaves nothing of itself on the
    // computer it was used on. Each is removed when it is closed, also when the process ends.
    const std::optional<std::string> tempFolder =
        narrowPathForCLibrary(file.has_parent_path() ? file.parent_path() : fs::path("."));
    if (!tempFolder)
        return false;
    std::string tmpdir = *tempFolder;
    lxw_workbook_options options{};
    options.tmpdir = tmpdir.data();
    lxw_workbook* workbook = workbook_new_opt(utf8FromPath(file).c_str(), &options);
    if (!workbook)
        return false;
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    bool ok = sheet != nullptr;
    std::map<int, int> widths;
    for (const auto& [at, text] : cells_) {
        if (!ok)
            break;
        const std::string stored = xlsxCellText(text);
        ok = worksheet_write_string(sheet, static_cast<lxw_row_t>(at.row),
                                    static_cast<lxw_col_t>(at.column), stored.c_str(),
                                    nullptr) == LXW_NO_ERROR;
        // A column that reached the widest width looks at no more texts.
        int& width = widths[at.column];
        if (fitColumns_ && width < kWidestText)
            width = std::max(width, textDisplayWidth(text, kWidestText));
    }
    if (ok && fitColumns_) {
        for (const auto& [column, width] : widths) {
            const double fitted = std::clamp(width + 1.0, kDefaultColumnWidth, kMaxColumnWidth);
            const auto col = static_cast<lxw_col_t>(column);
            ok = ok && worksheet_set_column(sheet, col, col, fitted, nullptr) == LXW_NO_ERROR;
        }
    }
    // Closing writes the file and frees the workbook, also after a failure above.
    const lxw_error closed = workbook_close(workbook);
    return ok && closed == LXW_NO_ERROR;
}

FinishedWorkbook XlsxSpreadsheet::finish(const fs::path& exportFolder,
                                         const std::function<void()>& waiting) {
    if (!open_)
        return {};
    const std::string stem = utf8FromPath(exportFolder.filename());
    const fs::path temp = exportFolder / pathFromUtf8(stem + ".xlsx.part");
    // The file is written (the long part: deflating every text) on a thread of its own, so
    // the caller can keep its window alive meanwhile.
    std::future<bool> written = std::async(std::launch::async, [&] { return write(temp); });
    while (written.wait_for(kWaitingEvery) != std::future_status::ready)
        if (waiting)
            waiting();
    if (!written.get()) {
        deleteFile(temp);
        return {false, {}};
    }
    for (int attempt = 1; attempt <= kMaxNameTries; ++attempt) {
        const fs::path target = candidateName(exportFolder, stem, attempt);
        if (pathExists(target))
            continue;
        if (renameNoReplace(temp, target)) {
            savedFile_ = target;
            if (openFile_ && !openFile_(target))
                openFile_(exportFolder);
            return {true, target};
        }
        if (!pathExists(target))
            break;  // the rename failed for another reason than a name taken meanwhile
    }
    deleteFile(temp);
    return {false, {}};
}

}  // namespace ledgerleaf
