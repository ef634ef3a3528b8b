#pragma once

#include <functional>
#include <optional>

namespace ledgerleaf {

class CalendarPanel;
class SkinBand;
struct DeskServices;
struct DeskState;

// The list of the shown month's days that carry a memo or a picture, and the database status
// line; both are rebuilt from the whole table after every change.
class MonthList {
  public:
    MonthList(CalendarPanel& calendar, SkinBand& skin, DeskServices& services, DeskState& state);

    // Jumps to a day through the calendar (the day loader's show_day); false when refused.
    void setShowDay(std::function<bool(double)> showDay) { showDay_ = std::move(showDay); }
    // Called at the end of every refresh: whatever else follows the records (the calendar's
    // marks) is brought up to date there.
    void setAfterRefresh(std::function<void()> afterRefresh) {
        afterRefresh_ = std::move(afterRefresh);
    }

    // Rebuilds the list and the status line for the year and month of the calendar's selected
    // date.
    void refresh_month_list();
    // The user chose an item: opens the day of its record `number`, read from the item when it
    // was chosen (a save in between may rebuild the list); nothing for an item without one.
    void openRecord(std::optional<int> number);

  private:
    CalendarPanel& calendar_;
    SkinBand& skin_;
    DeskServices& services_;
    DeskState& state_;
    std::function<bool(double)> showDay_;
    std::function<void()> afterRefresh_;
};

}  // namespace ledgerleaf
