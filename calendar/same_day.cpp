/*
 * Finds diary days, in other years, that share the given date's Gregorian month and day or its
 * lunar month and day. Each diary day is converted through LunarTable, and a day it cannot convert
 * is dropped from both lists. Lunar matches compare lunar year, month, leap flag and day, and the
 * 29th of a 29-day month stands in for a wanted 30th. Both lists are sorted newest first.
 */
#include "calendar/same_day.h"

#include <algorithm>
#include <optional>

#include "calendar/lunar_table.h"

namespace ledgerleaf {
namespace {

void newestFirst(std::vector<SameDayRow>& rows) {
    std::sort(rows.begin(), rows.end(), [](const SameDayRow& a, const SameDayRow& b) {
        if (a.year != b.year)
            return a.year > b.year;
        if (a.month != b.month)
            return a.month > b.month;
        if (a.day != b.day)
            return a.day > b.day;
        // On equal dates rows sort by ascending id, which gives the order a fixed tie-break.
        return a.id < b.id;
    });
}

}  // namespace

SameDayRows sameDayInOtherYears(int year, int month, int day, const std::vector<DiaryDay>& days) {
    SameDayRows rows;
    const std::optional<LunarDate> wanted = LunarTable::find(year, month, day);
    if (!wanted)
        return rows;
    for (const DiaryDay& d : days) {
        const std::optional<LunarDate> lunar = LunarTable::find(d.year, d.month, d.day);
        if (!lunar)
            continue;
        const SameDayRow row{d.year, d.month, d.day, d.id, *lunar, false};
        // This check runs before the lunar filter, so a day can appear in both lists. Here the
        // Gregorian year decides what counts as another year.
        if (d.year != year && d.month == month && d.day == day)
            rows.gregorian.push_back(row);
        // Here the lunar year decides, so a January day of the same Gregorian year that falls
        // before 正月初一 can still match.
        if (lunar->year == wanted->year || lunar->month != wanted->month ||
            lunar->leap != wanted->leap)
            continue;
        if (lunar->day == wanted->day) {
            rows.lunar.push_back(row);
        } else if (wanted->day == 30 && lunar->monthDays == 29 && lunar->day == 29) {
            rows.lunar.push_back(row);
            rows.lunar.back().lastDayForThirtieth = true;
        }
    }
    newestFirst(rows.gregorian);
    newestFirst(rows.lunar);
    return rows;
}

}  // namespace ledgerleaf
