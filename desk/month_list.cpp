/*
 * Fills the calendar's month list and the database status line from the record summaries, and
 * opens the day of a chosen item. A refresh visits every summary and keeps the valid ones dated in
 * the selected date's year and month. It shows them, reports their count against the database's
 * record count, then runs the after-refresh hook. openRecord moves the database to the record and
 * hands its date to the show-day hook.
 */
#include "desk/month_list.h"

#include <vector>

#include "core/date_time.h"
#include "desk/calendar_panel.h"
#include "desk/desk_services.h"
#include "desk/desk_state.h"
#include "desk/skin_band.h"
#include "search/list_item_text.h"
#include "store/memo_database.h"

namespace ledgerleaf {

MonthList::MonthList(CalendarPanel& calendar, SkinBand& skin, DeskServices& services,
                     DeskState& state)
    : calendar_(calendar), skin_(skin), services_(services), state_(state) {}

void MonthList::refresh_month_list() {
    const QDate shown = calendar_.selectedDate();
    const int year = shown.year();
    const int month = shown.month();
    std::vector<CalendarPanel::MonthItem> items;
    services_.db.for_each_summary([&](const RecordSummary& r) {
        const DateTimeParts p = toParts(r.date);
        // Only year and month are compared, so a record on any day of the shown month is kept.
        if (p.year != year || p.month != month || !r.valid())
            return;
        items.push_back(
            {QString::fromStdString(monthListItemText(r.date, !r.pictureEmpty)), r.number});
    });
    calendar_.showMonthItems(items);
    skin_.showDatabaseStatus(QString::fromStdString(
        monthStatusText(year, month, int(items.size()), services_.db.record_count())));
    if (afterRefresh_)
        afterRefresh_();
}

void MonthList::openRecord(std::optional<int> number) {
    if (!number)
        return;
    services_.db.go_to_record(*number);
    const double date = datePart(services_.db.read_date());
    // A date the calendar refuses leaves the selected day and the calendar as they were.
    if (showDay_)
        showDay_(date);
}

}  // namespace ledgerleaf
