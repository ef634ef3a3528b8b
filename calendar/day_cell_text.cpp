/*
 * Chooses the text under a calendar day, where the first festival in the list wins over the lunar
 * text, and joins festival names with "/" placed only between names.
 */
#include "calendar/day_cell_text.h"

#include "calendar/lunar_names.h"

namespace ledgerleaf {

std::string dayCellText(const LunarDate& lunar, const std::vector<std::string_view>& festivals) {
    if (!festivals.empty())
        return std::string{festivals.front()};
    return lunarCellText(lunar);
}

std::string joinedFestivals(const std::vector<std::string_view>& festivals) {
    std::string text;
    for (std::string_view name : festivals) {
        if (!text.empty())
            text += '/';
        text += name;
    }
    return text;
}

}  // namespace ledgerleaf
