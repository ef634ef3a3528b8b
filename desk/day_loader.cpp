/*
 * Turns the calendar's events into loads of one day. Each handler first copies the calendar's
 * selected date into the shared state and the memo panel's day label. It then lets find_day place
 * the database's record cursor on that day, and either reads that day's picture and memo or clears
 * both panels. show_day only asks the calendar to move, and the load follows from the calendar's
 * date-set event. The wheel and the today button keep the shared wheel month in step with the
 * month the calendar shows.
 */
#include "desk/day_loader.h"

#include <QString>

#include "core/date_time.h"
#include "desk/calendar_panel.h"
#include "desk/desk_services.h"
#include "desk/desk_state.h"
#include "desk/memo_panel.h"
#include "desk/month_list.h"
#include "desk/picture_bytes.h"
#include "desk/picture_panel.h"
#include "platform/clock.h"
#include "store/memo_database.h"

namespace ledgerleaf {

DayLoader::DayLoader(CalendarPanel& calendar, MemoPanel& memo, PicturePanel& picture,
                     DeskServices& services, DeskState& state, MonthList& monthList)
    : calendar_(calendar),
      memo_(memo),
      picture_(picture),
      services_(services),
      state_(state),
      monthList_(monthList) {}

bool DayLoader::show_day(double date) {
    const DateTimeParts p = toParts(date);
    return calendar_.showDate(p.year, p.month, p.day);
}

void DayLoader::takeSelectedDate() {
    // The time of day is dropped, so the selected day is a whole day value.
    state_.selectedDay = datePart(calendar_.selectedDateTime());
    memo_.showDayLabel(QString::fromStdString(dateText(state_.selectedDay)));
}

void DayLoader::showRecordUnderCursor() {
    // Both reads come from the record find_day just placed the cursor on.
    picture_.showPicture(toQByteArray(services_.db.read_picture()));
    // Loading a day is not an edit: it must not write anything.
    memo_.showMemo(QString::fromStdString(services_.db.read_memo()));
    picture_.matchDeleteButtonToPicture();
}

void DayLoader::showEmptyDay() {
    picture_.close();
    picture_.clearPicture();
    memo_.showMemo(QString());
    picture_.matchDeleteButtonToPicture();
}

void DayLoader::onDateSet() {
    takeSelectedDate();
    if (!services_.db.find_day(state_.selectedDay)) {
        showEmptyDay();
        return;
    }
    showRecordUnderCursor();
    // Only this path sizes the panel: open when the loaded day has a picture, closed otherwise.
    picture_.setWidth(picture_.hasPicture() ? PicturePanel::kOpenWidth
                                            : PicturePanel::kClosedWidth);
}

void DayLoader::onDayClicked() {
    // The month list is refreshed before the day is taken.
    monthList_.refresh_month_list();
    takeSelectedDate();
    if (!services_.db.find_day(state_.selectedDay)) {
        showEmptyDay();
        return;
    }
    // The panel keeps its width: the date-set event before this click has set it.
    showRecordUnderCursor();
}

void DayLoader::onDayHovered() {
    calendar_.focusCalendar();
}

void DayLoader::goToToday() {
    show_day(services_.clock.today());
    state_.wheelMonth = toParts(services_.clock.now()).month;
}

void DayLoader::onWheel(int notches) {
    // The wheel moves within the current year of the clock; the counter keeps counting past
    // January and December while the calendar refuses those months.
    const int month = state_.wheelMonth - notches;
    const int year = toParts(services_.clock.now()).year;
    // Day 15 exists in every month. For example, wheelMonth 5 and 2 notches show month 3 and store
    // 3.
    calendar_.showDate(year, month, 15);
    state_.wheelMonth = month;
}

void DayLoader::loadSelectedDayAtStart() {
    // A day without a record leaves the panels as they are and skips the month list refresh.
    if (!services_.db.find_day(state_.selectedDay))
        return;
    showRecordUnderCursor();
    monthList_.refresh_month_list();
    // The panel is opened only after the picture has been loaded, because hasPicture reads it.
    if (picture_.hasPicture())
        picture_.open();
}

}  // namespace ledgerleaf
