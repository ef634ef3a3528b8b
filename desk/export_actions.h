#pragma once

#include "desk/export_flow.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "platform/widgets/progress_window.h"

namespace ledgerleaf {

class SearchPanel;
struct DeskServices;

// The two export buttons of the search page: the whole diary, and the days of the result list,
// each into a spreadsheet with the pictures written into an export folder. An export that takes
// longer than half a second shows its progress in a modal window over the desk.
class ExportActions {
  public:
    // `makeSpreadsheet` makes the spreadsheet of each export; empty means the desktop's (an
    // .xlsx workbook opened with the desktop's program).
    ExportActions(QWidget& window, SearchPanel& search, DeskServices& services,
                  SpreadsheetFactory makeSpreadsheet = {});

    // Click on "全库导出至EXCEL": every record in date order.
    void exportAll();
    // Click on "结果导出至EXCEL": disables the button (the next search enables it again) and
    // exports the days of the result list in the order the list shows them.
    void exportResults();

  private:
    QWidget& window_;
    SearchPanel& search_;
    ProgressWindow progress_;
    ExportFlow export_;
};

}  // namespace ledgerleaf
