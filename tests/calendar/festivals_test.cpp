#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calendar/day_cell_text.h"
#include "calendar/festivals.h"
#include "calendar/lunar_table.h"

namespace ledgerleaf {
namespace {

std::string festivalText(int year, int month, int day) {
    return joinedFestivals(festivalsOn(year, month, day));
}

struct FestivalDay {
    int year, month, day;
    const char* festivals;  // joined by "/", "" for none
};

TEST(Festivals, WellKnownYears) {
    const FestivalDay cases[] = {
        // New year's eve and new year; 除夕 is 腊月廿九 when 腊月 has 29 days (2025, 2027).
        {2023, 1, 21, "除夕"},
        {2023, 1, 22, "春节"},
        {2024, 2, 9, "除夕"},
        {2024, 2, 10, "春节"},
        {2025, 1, 28, "除夕"},
        {2025, 1, 29, "春节"},
        {2025, 1, 27, ""},  // 腊月廿八
        {2027, 2, 5, "除夕"},
        {2027, 2, 6, "春节"},
        {2030, 2, 2, "除夕"},
        {2030, 2, 3, "春节"},
        // 端午 in a year with 闰五月 falls on 五月初五, never on 闰五月初五.
        {2009, 5, 28, "端午"},
        {2009, 6, 27, ""},
        // 2020 has 闰四月: 闰四月初五 is no festival, 五月初五 is.
        {2020, 5, 27, ""},
        {2020, 6, 25, "端午"},
        // 中秋 2025, and a lunar festival on a fixed-date holiday: lunar first.
        {2025, 10, 6, "中秋"},
        {2020, 10, 1, "中秋/国庆"},
        // The other lunar festivals of 2024.
        {2024, 2, 24, "元宵"},
        {2024, 3, 11, "龙抬头"},
        {2024, 8, 10, "七夕"},
        {2024, 8, 18, "中元"},
        {2024, 10, 11, "重阳"},
        {2025, 1, 7, "腊八"},
        {2025, 1, 22, "小年"},
        // Fixed-date holidays.
        {2024, 1, 1, "元旦"},
        {2024, 3, 8, "妇女节"},
        {2024, 3, 12, "植树节"},
        {2024, 5, 1, "劳动节"},
        {2024, 5, 4, "青年节"},
        {2024, 6, 1, "儿童节"},
        {2024, 7, 1, "建党节"},
        {2024, 8, 1, "建军节"},
        {2024, 9, 10, "教师节"},
        {2024, 10, 1, "国庆"},
        // Nothing outside the range.
        {1901, 1, 1, ""},
        {2049, 1, 1, ""},
    };
    for (const FestivalDay& c : cases) {
        EXPECT_EQ(festivalText(c.year, c.month, c.day), c.festivals)
            << c.year << "-" << c.month << "-" << c.day;
    }
}

// The lower line of a cell: festival, else solar term, else the month name on day 1, else the
// lunar day.
TEST(Festivals, CellTextPrecedence) {
    const struct {
        int year, month, day;
        const char* text;
    } cases[] = {
        {1901, 2, 19, "春节"},    // 正月初一 and 雨水
        {1903, 1, 21, "小年"},    // 小年 and 大寒
        {2023, 4, 20, "谷雨"},    // 三月初一 and 谷雨
        {2023, 3, 22, "闰二月"},  // first day of a leap month
        {2024, 9, 10, "教师节"},  // 八月初八
        {2024, 9, 11, "初九"},
    };
    for (const auto& c : cases) {
        const auto lunar = LunarTable::find(c.year, c.month, c.day);
        ASSERT_TRUE(lunar);
        EXPECT_EQ(dayCellText(*lunar, festivalsOn(c.year, c.month, c.day)), c.text)
            << c.year << "-" << c.month << "-" << c.day;
    }
}

// The reference file's sixth column comes from the published package, not from this code.
TEST(Festivals, AgreeWithTheReferenceOnEveryDayOfTheRange) {
    std::ifstream in(LUNAR_REFERENCE_FILE);
    ASSERT_TRUE(in) << "cannot read " << LUNAR_REFERENCE_FILE;
    std::string line;
    int lines = 0, mismatches = 0, festive = 0;
    while (std::getline(in, line)) {
        ++lines;
        int y = 0, m = 0, d = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d-%d-%d", &y, &m, &d), 3) << line;
        const std::string expected = line.substr(line.rfind(',') + 1);
        const std::string actual = festivalText(y, m, d);
        festive += !expected.empty();
        if (actual != expected && ++mismatches <= 10)
            ADD_FAILURE() << "reference " << line << ", festivals " << actual;
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(lines, 54008);
    EXPECT_GT(festive, 148 * 20);  // about 21 festivals a year
}

}  // namespace
}  // namespace ledgerleaf
