// lunar-dump FROM TO (dates as yyyy-mm-dd) prints one line per day from FROM to TO:
//   yyyy-mm-dd,lunar year,lunar month (negative for a leap month),lunar day,solar term or nothing,
//   festivals joined by "/" or nothing
// the format of tests/calendar/data/lunar_reference.txt, so the two can be compared with diff.
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "calendar/day_cell_text.h"
#include "calendar/festivals.h"
#include "calendar/lunar_names.h"
#include "calendar/lunar_table.h"

namespace {

using namespace std::chrono;

// Turns yyyy-mm-dd into a calendar date, or nothing when the text is malformed or names no real
// day.
std::optional<year_month_day> parseDate(const char* text) {
    int y = 0, m = 0, d = 0;
    char rest = 0;
    // The trailing %c matches only if extra text follows, which makes the count 4, so
    // "2023-01-05x" is rejected. Single digits such as "2023-1-5" still parse.
    if (std::sscanf(text, "%4d-%2d-%2d%c", &y, &m, &d, &rest) != 3)
        return std::nullopt;
    const year_month_day date{year{y}, month{unsigned(m)}, day{unsigned(d)}};
    // Negative fields have already wrapped to huge unsigned values, and m < 1 and d < 1 reject
    // those and zero. ok() rejects days such as 2023-02-30.
    if (m < 1 || d < 1 || !date.ok())
        return std::nullopt;
    return date;
}

}  // namespace

int main(int argc, char** argv) {
    const char* usage =
        "usage: lunar-dump FROM TO\n"
        "  FROM, TO: dates as yyyy-mm-dd between 1901-02-19 and 2048-12-31\n";
    if (argc != 3) {
        std::fputs(usage, stderr);
        return 2;
    }
    const std::optional<year_month_day> from = parseDate(argv[1]);
    const std::optional<year_month_day> to = parseDate(argv[2]);
    // Both arguments go through one loop, so each message names the text that failed.
    for (const auto& [date, text] : {std::pair{from, argv[1]}, std::pair{to, argv[2]}}) {
        if (!date) {
            std::fprintf(stderr, "lunar-dump: %s is not a date of the form yyyy-mm-dd\n", text);
            return 2;
        }
        if (!ledgerleaf::LunarTable::covers(int(date->year()), unsigned(date->month()),
                                            unsigned(date->day()))) {
            std::fprintf(stderr, "lunar-dump: %s is outside 1901-02-19..2048-12-31\n", text);
            return 2;
        }
    }
    // Comparing as sys_days orders dates across month and year boundaries.
    if (sys_days{*from} > sys_days{*to}) {
        std::fprintf(stderr, "lunar-dump: FROM %s comes after TO %s\n", argv[1], argv[2]);
        return 2;
    }
    // Stepping by whole days as sys_days rolls over months, years and leap days without any manual
    // carry.
    for (sys_days day = sys_days{*from}; day <= sys_days{*to}; day += days{1}) {
        const year_month_day date{day};
        const int y = int(date.year()), m = int(unsigned(date.month())),
                  d = int(unsigned(date.day()));
        const ledgerleaf::LunarDate lunar = *ledgerleaf::LunarTable::find(y, m, d);
        // A leap month is printed negative, so 闰二月 appears as -2. Empty solar term or festival
        // text leaves the field blank between its commas.
        std::printf("%04d-%02d-%02d,%d,%d,%d,%s,%s\n", y, m, d, lunar.year,
                    lunar.leap ? -lunar.month : lunar.month, lunar.day,
                    std::string{ledgerleaf::solarTermName(lunar.solarTerm)}.c_str(),
                    ledgerleaf::joinedFestivals(ledgerleaf::festivalsOn(y, m, d)).c_str());
    }
    return 0;
}
