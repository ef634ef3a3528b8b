/*
 * Wires the search page's two export buttons to one ExportFlow. It gives the flow the desk's
 * services, a spreadsheet factory and a progress window owned by the desk window.
 */
#include "desk/export_actions.h"

#include <utility>

#include "desk/desk_services.h"
#include "desk/search_panel.h"
#include "platform/spreadsheet/spreadsheet_factory.h"

namespace ledgerleaf {

ExportActions::ExportActions(QWidget& window, SearchPanel& search, DeskServices& services,
                             SpreadsheetFactory makeSpreadsheet)
    : window_(window),
      search_(search),
      progress_(&window, services.progressSeconds),
      export_({services.db, services.dialogs, services.clock, services.exit, services.programDir,
               makeSpreadsheet ? std::move(makeSpreadsheet)
                               : SpreadsheetFactory(&makeDesktopSpreadsheet),
               &progress_}) {}

void ExportActions::exportAll() {
    // The owner is set again before each export, as the backups do before their progress window.
    progress_.setOwner(&window_);
    export_.export_all();
}

void ExportActions::exportResults() {
    // The button is turned off before the export runs, and the record numbers go over in the order
    // of the result list.
    search_.enableResultsExport(false);
    progress_.setOwner(&window_);
    export_.export_results(search_.resultNumbers());
}

}  // namespace ledgerleaf
