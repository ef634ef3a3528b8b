#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "calendar/lunar_date.h"

namespace ledgerleaf {

// What a calendar cell shows under the Gregorian day: the first festival, else the lunar text
// (the solar term, else the month name on a month's first day, else the lunar day).
std::string dayCellText(const LunarDate& lunar, const std::vector<std::string_view>& festivals);

// The festival names joined by "/" (empty when there are none), as the tooltip and the lunar
// dump write them.
std::string joinedFestivals(const std::vector<std::string_view>& festivals);

}  // namespace ledgerleaf
