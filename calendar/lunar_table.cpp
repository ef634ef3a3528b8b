/*
 * Converts a Gregorian date to a lunar one using one row per lunar year: the Gregorian date of
 * 正月初一, the month a leap month follows, and a bit for each 30-day month. find picks the lunar year
 * whose new year is on or before the date, counts the days since then, and walks the months
 * subtracting their lengths until the offset fits. Solar terms come from a separate list of day
 * numbers for each Gregorian year, two per Gregorian month.
 */
#include "calendar/lunar_table.h"

#include <chrono>
#include <iterator>

namespace ledgerleaf {
namespace {

struct LunarYearRow {
    unsigned char newYearMonth;  // Gregorian month and day of 正月初一
    unsigned char newYearDay;
    unsigned char leapMonth;    // 0: no leap month this year
    unsigned short longMonths;  // bit i: the i-th month of the year (in order) has 30 days
};

#include "calendar/lunar_table_data.inc"

// Both tables hold one row per year of the range, and their bounds match LunarTable's, so year -
// kTableFirstYear indexes either table.
static_assert(std::size(kLunarYears) == kTableLastYear - kTableFirstYear + 1);
static_assert(std::size(kSolarTermDays) == kTableLastYear - kTableFirstYear + 1);
static_assert(kTableFirstYear == LunarTable::kFirstYear && kTableLastYear == LunarTable::kLastYear);

using std::chrono::sys_days;
using std::chrono::year_month_day;

year_month_day civil(int year, int month, int day) {
    return year_month_day{std::chrono::year{year}, std::chrono::month{unsigned(month)},
                          std::chrono::day{unsigned(day)}};
}

sys_days newYear(int lunarYear) {
    const LunarYearRow& row = kLunarYears[lunarYear - kTableFirstYear];
    return sys_days{civil(lunarYear, row.newYearMonth, row.newYearDay)};
}

int solarTermOn(int year, int month, int day) {
    const unsigned char* days = kSolarTermDays[year - kTableFirstYear];
    // A month's two entries sit at indexes 2(month-1) and 2(month-1)+1, so March checks 4 and 5.
    for (int index = (month - 1) * 2; index < month * 2; ++index) {
        if (days[index] == day)
            return index;
    }
    return -1;
}

}  // namespace

bool LunarTable::covers(int year, int month, int day) {
    // This range check runs before civil, whose unsigned conversion would turn a negative month
    // into a huge value. ok() then rejects dates such as February 30.
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    const year_month_day date = civil(year, month, day);
    return date.ok() && date >= civil(kFirstYear, kFirstMonth, kFirstDay) &&
           date <= civil(kLastYear, kLastMonth, kLastDay);
}

std::optional<LunarDate> LunarTable::find(int year, int month, int day) {
    if (!covers(year, month, day))
        return std::nullopt;
    const sys_days date{civil(year, month, day)};
    LunarDate lunar;
    // A date before this Gregorian year's 正月初一 belongs to the previous lunar year.
    lunar.year = date < newYear(year) ? year - 1 : year;
    const LunarYearRow& row = kLunarYears[lunar.year - kTableFirstYear];
    const int months = row.leapMonth ? 13 : 12;
    int offset = (date - newYear(lunar.year)).count();
    for (int i = 0; i < months; ++i) {
        // The bits count the leap month in sequence, so in a 13-month year bit 12 is the last
        // month.
        const int length = (row.longMonths >> i) & 1 ? 30 : 29;
        if (offset < length) {
            const int leap = row.leapMonth;
            // With leapMonth 2 the loop yields 1, 2, 闰2, 3 and so on. Months before the leap keep
            // i+1, the leap month repeats the number leap, and later months use i.
            lunar.month = leap == 0 || i < leap ? i + 1 : i;
            lunar.leap = leap != 0 && i == leap;
            lunar.day = offset + 1;
            lunar.monthDays = length;
            // Solar terms are looked up by the Gregorian date, not the lunar one.
            lunar.solarTerm = solarTermOn(year, month, day);
            return lunar;
        }
        offset -= length;
    }
    return std::nullopt;  // only when the table itself is broken; the reference test catches it
}

}  // namespace ledgerleaf
