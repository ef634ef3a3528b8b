/*
 * Converts between one-cell addresses and zero-based SpreadsheetCell values, counting column
 * letters as base 26 with no zero digit.
 */
#include "platform/spreadsheet/spreadsheet_cell.h"

namespace ledgerleaf {

std::optional<SpreadsheetCell> parseCellAddress(std::string_view address) {
    std::size_t pos = 0;
    long long column = 0;
    while (pos < address.size()) {
        char c = address[pos];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c < 'a' || c > 'z')
            break;
        // "ab" gives 1*26+2 = 28, column index 27. The check after each letter stops the count
        // before it can overflow.
        column = column * 26 + (c - 'a' + 1);
        if (column > kMaxSheetColumns)
            return std::nullopt;
        ++pos;
    }
    // Rejects an address with no letters or no digits. A leading zero is rejected too, which also
    // rules out row 0.
    if (pos == 0 || pos == address.size() || address[pos] == '0')
        return std::nullopt;
    long long row = 0;
    for (; pos < address.size(); ++pos) {
        const char c = address[pos];
        if (c < '0' || c > '9')
            return std::nullopt;
        row = row * 10 + (c - '0');
        if (row > kMaxSheetRows)
            return std::nullopt;
    }
    return SpreadsheetCell{static_cast<int>(row - 1), static_cast<int>(column - 1)};
}

std::string cellAddress(const SpreadsheetCell& cell) {
    std::string letters;
    // Column index 27 becomes 28, giving 'b', then (28-1)/26 = 1, giving 'a', so "ab".
    for (int column = cell.column + 1; column > 0; column = (column - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('a' + (column - 1) % 26));
    return letters + std::to_string(cell.row + 1);
}

}  // namespace ledgerleaf
