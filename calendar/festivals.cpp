/*
 * Lists a Gregorian day's festivals by first looking up its lunar date in LunarTable. Lunar
 * festivals match on lunar month and day, 除夕 is added when the day closes the lunar year, and
 * holidays match on Gregorian month and day. A day the table does not cover gives an empty list.
 */
#include "calendar/festivals.h"

#include <chrono>

#include "calendar/lunar_table.h"

namespace ledgerleaf {
namespace {

struct Festival {
    int month;
    int day;
    std::string_view name;
};

constexpr Festival kLunarFestivals[] = {
    {1, 1, "春节"},  {1, 15, "元宵"}, {2, 2, "龙抬头"}, {5, 5, "端午"},  {7, 7, "七夕"},
    {7, 15, "中元"}, {8, 15, "中秋"}, {9, 9, "重阳"},   {12, 8, "腊八"}, {12, 23, "小年"},
};

constexpr Festival kFixedHolidays[] = {
    {1, 1, "元旦"},   {3, 8, "妇女节"}, {3, 12, "植树节"}, {5, 1, "劳动节"},  {5, 4, "青年节"},
    {6, 1, "儿童节"}, {7, 1, "建党节"}, {8, 1, "建军节"},  {9, 10, "教师节"}, {10, 1, "国庆"},
};

// Whether the next day is 正月初一, so that this one ends the lunar year.
bool endsLunarYear(int year, int month, int day) {
    using namespace std::chrono;
    // Adding a day through sys_days carries over month and year ends, so a 12-31 checks January 1
    // of the next year.
    const year_month_day next{sys_days{std::chrono::year{year} / month / day} + days{1}};
    const auto lunar =
        LunarTable::find(int(next.year()), int(unsigned(next.month())), int(unsigned(next.day())));
    return lunar && lunar->month == 1 && !lunar->leap && lunar->day == 1;
}

}  // namespace

std::vector<std::string_view> festivalsOn(int year, int month, int day) {
    std::vector<std::string_view> names;
    const auto lunar = LunarTable::find(year, month, day);
    if (!lunar)
        return names;
    // Leap months are skipped, so a festival lands only on the regular month of its number.
    if (!lunar->leap) {
        for (const Festival& f : kLunarFestivals) {
            if (f.month == lunar->month && f.day == lunar->day)
                names.push_back(f.name);
        }
    }
    // The last day of month 12 counts only when the next day is 正月初一. After the table's last day
    // find returns nothing, so no 除夕 is added there.
    if (lunar->day == lunar->monthDays && lunar->month == 12 && endsLunarYear(year, month, day))
        names.push_back("除夕");
    for (const Festival& f : kFixedHolidays) {
        if (f.month == month && f.day == day)
            names.push_back(f.name);
    }
    return names;
}

}  // namespace ledgerleaf
