/*
 * Checks sameDayInOtherYears. Given a date and the diary's days, it splits them into rows on the
 * same Gregorian month and day and rows on the same lunar date, both newest first. A table of
 * cases runs through one loop under SCOPED_TRACE, and texts flattens each group so whole lists can
 * be compared. A second test checks the id and lunar date each row carries.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calendar/same_day.h"

namespace ledgerleaf {
namespace {

// A row as "yyyy-m-d", with "*" when it stands in for a missing 三十.
std::vector<std::string> texts(const std::vector<SameDayRow>& rows) {
    std::vector<std::string> out;
    for (const SameDayRow& r : rows) {
        // Example: a row for 2025-01-28 that fills in for a thirtieth becomes "2025-1-28*".
        out.push_back(std::to_string(r.year) + "-" + std::to_string(r.month) + "-" +
                      std::to_string(r.day) + (r.lastDayForThirtieth ? "*" : ""));
    }
    return out;
}

struct SameDayCase {
    const char* what;
    int year, month, day;  // the day asked about
    std::vector<DiaryDay> diary;
    std::vector<std::string> gregorian, lunar;
};

TEST(SameDay, RowsOfBothGroupsNewestFirst) {
    // In the first case, the asked year 2011 and the years 1890 and 2049 appear in neither group,
    // and 2011-04-11 matches nothing.
    const SameDayCase cases[] = {
        {"a plain date (2011-04-10 is 三月初八)",
         2011,
         4,
         10,
         {{2009, 4, 10},
          {2010, 4, 10},
          {2011, 4, 10},
          {2011, 4, 11},
          {2008, 4, 13},
          {2010, 4, 21},
          {2004, 4, 26},
          {1890, 4, 10},
          {2049, 4, 10}},
         {"2010-4-10", "2009-4-10"},
         {"2010-4-21", "2008-4-13", "2004-4-26"}},
        {"29 February matches only another 29 February",
         2024,
         2,
         29,
         {{2020, 2, 29}, {2023, 2, 28}, {2023, 3, 1}, {2016, 2, 29}},
         {"2020-2-29", "2016-2-29"},
         {}},
        {"a leap month matches only the same leap month (2023-03-22 is 闰二月初一)",
         2023,
         3,
         22,
         {{2004, 3, 21}, {2022, 3, 3}, {2023, 2, 20}, {2020, 3, 22}},
         {"2020-3-22"},
         {"2004-3-21"}},
        {"the plain month does not match the leap month of its number (2022-03-03 is 二月初一)",
         2022,
         3,
         3,
         {{2004, 3, 21}, {2023, 2, 20}, {2004, 2, 20}},
         {},
         {"2023-2-20", "2004-2-20"}},
        {"a 三十 falls on 廿九 where the month has 29 days (2024-02-09 is 腊月三十 of 2023)",
         2024,
         2,
         9,
         {{2025, 1, 28}, {2025, 1, 27}, {2023, 1, 21}, {2022, 1, 31}, {2024, 2, 8}},
         {},
         {"2025-1-28*", "2023-1-21", "2022-1-31*"}},
        {"a 廿九 does not reach out to 三十 (2025-01-28 is 腊月廿九 of 2024)",
         2025,
         1,
         28,
         {{2024, 2, 8}, {2024, 2, 9}},
         {},
         {"2024-2-8"}},
    };
    for (const SameDayCase& c : cases) {
        SCOPED_TRACE(c.what);
        const SameDayRows rows = sameDayInOtherYears(c.year, c.month, c.day, c.diary);
        EXPECT_EQ(texts(rows.gregorian), c.gregorian);
        EXPECT_EQ(texts(rows.lunar), c.lunar);
    }
}

TEST(SameDay, RowsCarryTheirIdAndLunarDate) {
    // The fourth field of each diary day is the id the row carries back. 2025-01-28 sorts first as
    // the newer year and reports its own lunar day 29, not the 30 asked about.
    const SameDayRows rows = sameDayInOtherYears(2024, 2, 9, {{2025, 1, 28, 7}, {2023, 1, 21, 9}});
    ASSERT_EQ(rows.lunar.size(), 2u);
    EXPECT_EQ(rows.lunar[0].id, 7);
    EXPECT_EQ(rows.lunar[0].lunar.year, 2024);
    EXPECT_EQ(rows.lunar[0].lunar.month, 12);
    EXPECT_EQ(rows.lunar[0].lunar.day, 29);
    EXPECT_EQ(rows.lunar[1].id, 9);
    EXPECT_EQ(rows.lunar[1].lunar.day, 30);
    // Asking about 1901-01-01 gives no Gregorian rows even though 2020-01-01 is in the diary.
    EXPECT_TRUE(sameDayInOtherYears(1901, 1, 1, {{2020, 1, 1}}).gregorian.empty());
}

}  // namespace
}  // namespace ledgerleaf
