#pragma once

#include <filesystem>
#include <memory>

#include "platform/spreadsheet/spreadsheet.h"

namespace ledgerleaf {

// The spreadsheet of the running program. On Windows, the first spreadsheet program that starts
// through automation (Excel, then WPS Office's spreadsheet), left open with the new workbook;
// where none does (and on other systems), an .xlsx workbook saved into the export folder and
// opened with the desktop's program for such files. Called when an export starts, after the
// previous export's spreadsheet was released. Needs a running QGuiApplication when a workbook
// file is finished.
std::unique_ptr<Spreadsheet> makeDesktopSpreadsheet();

// Opens a file with the desktop's program for its type; false when none took it.
bool openWithDesktop(const std::filesystem::path& file);

}  // namespace ledgerleaf
