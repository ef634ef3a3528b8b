#pragma once

#include <string_view>
#include <vector>

namespace ledgerleaf {

// The festivals of a Gregorian day between 1901-02-19 and 2048-12-31: first the traditional
// lunar ones (春节 元宵 龙抬头 端午 七夕 中元 中秋 重阳 腊八 小年 除夕), then the fixed-date
// holidays (元旦 妇女节 植树节 劳动节 青年节 儿童节 建党节 建军节 教师节 国庆). A lunar festival
// falls on the day of its month, never on the same day of a leap month of that number; 除夕 is
// the last day of the lunar year, 腊月廿九 or 三十. Empty outside the range.
std::vector<std::string_view> festivalsOn(int year, int month, int day);

}  // namespace ledgerleaf
