#pragma once

#include <vector>

#include "calendar/lunar_date.h"

namespace ledgerleaf {

// A day of the diary that holds an entry; `id` is the caller's own handle for it.
struct DiaryDay {
    int year = 0, month = 0, day = 0;
    int id = 0;
};

// One row of the same day in another year.
struct SameDayRow {
    int year = 0, month = 0, day = 0;
    int id = 0;
    LunarDate lunar;
    // The lunar day stands in for a 三十 its month lacks that year (it is the month's 廿九).
    bool lastDayForThirtieth = false;
    bool operator==(const SameDayRow&) const = default;
};

struct SameDayRows {
    std::vector<SameDayRow> gregorian;  // same Gregorian month and day
    std::vector<SameDayRow> lunar;      // same lunar month and day
};

// The diary's days that fall, in another year, on the same Gregorian month and day as the given
// date (29 February only on another 29 February), and on the same lunar month and day: a leap
// month matches only the leap month of that number, a 三十 falls on the last day of the month in
// a year where it has 29 days. Newest first; only days between 1901-02-19 and 2048-12-31 count.
SameDayRows sameDayInOtherYears(int year, int month, int day, const std::vector<DiaryDay>& days);

}  // namespace ledgerleaf
