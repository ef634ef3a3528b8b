/*
 * Builds the day-by-day result of merging one day of a diary copy into the diary. It takes the
 * diary's content for that day (or nothing) and the copy's content. It returns what the day holds
 * afterwards, how its memo was decided, and which of the copy's pictures, if any, is set aside.
 */
#include "store/diary_merge_rules.h"

namespace ledgerleaf {

std::string otherCopyLine(const std::string& label) {
    return "—— 另一份（" + label + "）——";
}

MergedDay mergeDay(const std::optional<DayContent>& diary, const DayContent& copy,
                   const std::string& copyLabel) {
    MergedDay day;
    // An empty diary day counts as absent, so the copy's content is taken whole; the memo is Same
    // when the copy's memo is empty too.
    if (!diary || diary->empty()) {
        day.result = copy;
        day.memo = copy.memo.empty() ? MergedDay::Memo::Same : MergedDay::Memo::FromCopy;
        day.pictureFromCopy = !copy.picture.empty();
        return day;
    }
    day.result = *diary;
    const std::string& mine = diary->memo;
    const std::string& theirs = copy.memo;
    if (mine == theirs || theirs.empty()) {
        day.memo = MergedDay::Memo::Same;
    } else if (theirs.starts_with(mine)) {
        day.memo = MergedDay::Memo::FromCopy;
        day.result.memo = theirs;
    } else if (mine.find(theirs) != std::string::npos) {
        // The diary's extends the copy's, or already holds all of it (the same copy merged
        // before): nothing of the copy would be added.
        day.memo = MergedDay::Memo::DiaryLonger;
    } else {
        day.memo = MergedDay::Memo::BothKept;
        day.result.memo = mine + "\n" + otherCopyLine(copyLabel) + "\n" + theirs;
    }
    // An equal picture counts as no change.
    if (!copy.picture.empty() && copy.picture != diary->picture) {
        if (diary->picture.empty()) {
            day.result.picture = copy.picture;
            day.result.extension = copy.extension;
            day.pictureFromCopy = true;
        } else {
            day.pictureSetAside = copy.picture;
            day.setAsideExtension = copy.extension;
        }
    }
    return day;
}

}  // namespace ledgerleaf
