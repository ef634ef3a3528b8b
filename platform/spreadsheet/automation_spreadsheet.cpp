/*
 * Drives a spreadsheet program through SpreadsheetAutomation. Cells that arrive in order are
 * gathered into block_ and written as one range. setCellText() extends the block or flushes it
 * through writeBlock(); every other entry point and the destructor flush first. takeRange()
 * records the range last taken in current_, which autofit() uses to avoid taking the same cell
 * again.
 */
#include "platform/spreadsheet/automation_spreadsheet.h"

#include <utility>

namespace ledgerleaf {

// For example, "=1+1" is given as "'=1+1".
std::string automationCellText(const std::string& text) {
    if (text.empty())
        return text;
    return "'" + text;
}

// A count below 1 becomes 1 (for example 0 becomes 1), so a block can always take at least its
// first row.
AutomationSpreadsheet::AutomationSpreadsheet(std::unique_ptr<SpreadsheetAutomation> application,
                                             int rowsPerBlock)
    : app_(std::move(application)), rowsPerBlock_(rowsPerBlock < 1 ? 1 : rowsPerBlock) {}

AutomationSpreadsheet::~AutomationSpreadsheet() {
    // The rows of an export that ended without finishing (a "No" to the question, a stop
    // half-way) stay in the sheet.
    writeBlock();
}

void AutomationSpreadsheet::open() {
    if (!app_)
        return;
    app_->showApplication();
    // takeFirstSheet() is only tried after addWorkbook() succeeded; the failed Visible call of
    // showApplication() is not checked.
    haveSheet_ = app_->addWorkbook() == AutomationResult::Done &&
                 app_->takeFirstSheet() == AutomationResult::Done;
}

void AutomationSpreadsheet::setCellText(const std::string& address, const std::string& text) {
    const std::optional<SpreadsheetCell> cell = parseCellAddress(address);
    // Without a sheet nothing gathers, so writeBlock() and takeRange() are only reached when app_
    // is set.
    if (!cell || !haveSheet_)
        return;
    // For example, blockTop_ 5 with three rows gives 7. While the block is empty this value is not
    // used.
    const int lastRow = blockTop_ + static_cast<int>(block_.size()) - 1;
    if (!block_.empty()) {
        const std::size_t lastWidth = block_.back().size();
        // The column right after the last row's last cell continues that row. For example, with A
        // and B gathered (width 2), column 2 (C) continues it, but only while the row is narrower
        // than the complete rows.
        const bool nextInRow = cell->row == lastRow &&
                               cell->column == static_cast<int>(lastWidth) &&
                               (blockWidth_ == 0 || lastWidth < blockWidth_);
        // Column A of the next row starts a new row only once the last row is as wide as the
        // others; the first row's width becomes blockWidth_ when the second row starts.
        const bool nextRow = cell->row == lastRow + 1 && cell->column == 0 &&
                             (blockWidth_ == 0 || lastWidth == blockWidth_);
        if (nextInRow) {
            block_.back().push_back(automationCellText(text));
            return;
        }
        // A full block falls through: it is written, and the cell then starts a new block at its
        // own row.
        if (nextRow && static_cast<int>(block_.size()) < rowsPerBlock_) {
            blockWidth_ = lastWidth;
            block_.push_back({automationCellText(text)});
            return;
        }
        writeBlock();
    }
    // A block must begin in column A because write() places every row from column 0; any other
    // column is written alone.
    if (cell->column != 0) {
        writeAlone(*cell, text);
        return;
    }
    blockTop_ = cell->row;
    block_.push_back({automationCellText(text)});
}

void AutomationSpreadsheet::showWritten() {
    writeBlock();
}

AutomationResult AutomationSpreadsheet::takeRange(const SpreadsheetCell& first,
                                                  const SpreadsheetCell& last) {
    const AutomationResult result = app_->takeRange(cellAddress(first), cellAddress(last));
    if (result == AutomationResult::Done)
        current_.emplace(first, last);
    else
        current_.reset();
    return result;
}

void AutomationSpreadsheet::writeAlone(const SpreadsheetCell& cell, const std::string& text) {
    if (takeRange(cell, cell) == AutomationResult::Done)
        app_->setRangeText(automationCellText(text));
}

void AutomationSpreadsheet::writeBlock() {
    if (block_.empty())
        return;
    TextRows rows = std::move(block_);
    block_.clear();
    blockWidth_ = 0;
    // A last row shorter than the others (an export that stopped inside a row) goes on its own.
    std::optional<std::vector<std::string>> shortRow;
    // For example, three rows where the last holds only A and B: the first two rows are written as
    // A to C, then the last as a two-cell range below them. A single row is written whatever its
    // width.
    if (rows.size() > 1 && rows.back().size() < rows.front().size()) {
        shortRow = std::move(rows.back());
        rows.pop_back();
    }
    const int top = blockTop_;
    auto write = [this](int firstRow, const TextRows& texts) {
        const SpreadsheetCell first{firstRow, 0};
        const SpreadsheetCell last{firstRow + static_cast<int>(texts.size()) - 1,
                                   static_cast<int>(texts.front().size()) - 1};
        AutomationResult result = takeRange(first, last);
        if (result == AutomationResult::Done) {
            // A single cell takes one text rather than a one-by-one array.
            result = first == last ? app_->setRangeText(texts.front().front())
                                   : app_->setRangeTexts(texts);
        }
        // Only Failed, meaning refused by the program, leads to cell-by-cell writes; any other
        // failure moves on. A single cell has nothing to split.
        if (result != AutomationResult::Failed || first == last)
            return;
        // Refused as a whole: each cell on its own, as the program would have had them. The
        // texts carry their apostrophe already.
        for (std::size_t r = 0; r < texts.size(); ++r) {
            for (std::size_t c = 0; c < texts[r].size(); ++c) {
                const SpreadsheetCell cell{firstRow + static_cast<int>(r), static_cast<int>(c)};
                if (takeRange(cell, cell) == AutomationResult::Done)
                    app_->setRangeText(texts[r][c]);
            }
        }
    };
    write(top, rows);
    if (shortRow)
        write(top + static_cast<int>(rows.size()), TextRows{std::move(*shortRow)});
}

void AutomationSpreadsheet::autofit(const std::string& address) {
    writeBlock();
    const std::optional<SpreadsheetCell> cell = parseCellAddress(address);
    if (!cell || !haveSheet_)
        return;
    // After writeBlock(), current_ is the range written last; when that was exactly this cell, it
    // is used as it stands.
    const bool isCurrent = current_ && current_->first == *cell && current_->second == *cell;
    if (isCurrent || takeRange(*cell, *cell) == AutomationResult::Done)
        app_->autofitRange();
}

FinishedWorkbook AutomationSpreadsheet::finish(const std::filesystem::path&,
                                               const std::function<void()>&) {
    writeBlock();
    return {};
}

}  // namespace ledgerleaf
