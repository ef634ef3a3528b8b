/*
 * Picks the export backend. On Windows that is a spreadsheet program driven over COM, when one
 * starts; otherwise it is an xlsx writer that opens its file with the desktop's default program.
 */
#include "platform/spreadsheet/spreadsheet_factory.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>
#include <utility>

#include "core/utf8_path.h"
#include "platform/spreadsheet/automation_spreadsheet.h"
#include "platform/spreadsheet/com_spreadsheet_automation.h"
#include "platform/spreadsheet/xlsx_spreadsheet.h"

namespace ledgerleaf {

// Opens the file as a local URL with its default application, and returns true when that worked.
bool openWithDesktop(const std::filesystem::path& file) {
    return QDesktopServices::openUrl(
        QUrl::fromLocalFile(QString::fromStdString(utf8FromPath(file))));
}

std::unique_ptr<Spreadsheet> makeDesktopSpreadsheet() {
#ifdef _WIN32
    if (std::unique_ptr<ComSpreadsheetAutomation> program = startSpreadsheetProgram())
        return std::make_unique<AutomationSpreadsheet>(std::move(program));
#endif
    return std::make_unique<XlsxSpreadsheet>(&openWithDesktop);
}

}  // namespace ledgerleaf
