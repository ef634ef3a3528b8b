/*
 * Links the search page to the memo database. search records the keyword, fills the result list
 * with hits or a message item, and reports the count on the skin's status line. onResultChosen
 * moves the database to the chosen record and asks showDay_ to show it. If showDay_ succeeds,
 * resultShown_ receives the keyword of the search that filled the list, not the field's current
 * text.
 */
#include "desk/search_actions.h"

#include "core/date_time.h"
#include "desk/desk_services.h"
#include "desk/search_panel.h"
#include "desk/skin_band.h"
#include "search/keyword_search.h"
#include "search/list_item_text.h"
#include "store/memo_database.h"

namespace ledgerleaf {

SearchActions::SearchActions(SearchPanel& search, SkinBand& skin, DeskServices& services,
                             std::function<bool(double)> showDay)
    : search_(search), skin_(skin), services_(services), showDay_(std::move(showDay)) {}

void SearchActions::search() {
    search_.clearResults();
    const std::string keyword = search_.keyword().toStdString();
    // The keyword is stored even when empty, so an empty search clears what a later chosen result
    // would receive.
    keyword_ = keyword;
    if (keyword.empty()) {
        search_.addResultMessage(QStringLiteral("请输入要搜索的关键词！"));
        return;
    }
    // Export is enabled for any non-empty keyword, even when no hits come back.
    search_.enableResultsExport(true);
    const std::vector<SearchHit> hits = search_memos(services_.db, keyword);
    for (const SearchHit& hit : hits)
        search_.addResult(QString::fromStdString(resultListItemText(hit.date, hit.hasPicture)),
                          hit.number);
    // With no hits, only a message item is added, and the status line keeps its earlier text.
    if (!hits.empty()) {
        skin_.showDatabaseStatus(
            QStringLiteral("包含该关键词的备忘共有%1天").arg(qsizetype(hits.size())));
        return;
    }
    search_.addResultMessage(QStringLiteral("没有符合条件的日期"));
}

void SearchActions::onResultChosen(int row) {
    const std::optional<int> number = search_.resultNumber(row);
    if (!number)
        return;  // the two message items carry no record
    services_.db.go_to_record(*number);
    // The day is read from the record the database now stands on. resultShown_ is called only when
    // showDay_ returns true and a callback has been set.
    if (showDay_(datePart(services_.db.read_date())) && resultShown_)
        resultShown_(keyword_);
}

}  // namespace ledgerleaf
