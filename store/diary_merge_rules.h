#pragma once

#include <optional>
#include <string>

#include "store/field_value.h"

namespace ledgerleaf {

// What one day holds on one side of a merge.
struct DayContent {
    std::string memo;
    Bytes picture;
    std::string extension;
    bool empty() const { return memo.empty() && picture.empty(); }
    bool operator==(const DayContent&) const = default;
};

// The line set between the diary's text and the other copy's where both were changed:
// "—— 另一份（PC-B 2026-12-13 10:15）——". `label` names the copy and its time.
std::string otherCopyLine(const std::string& label);

// How a day of a diary copy merges into the diary.
struct MergedDay {
    enum class Memo {
        Same,         // equal (or the copy has none): the diary's stays
        FromCopy,     // only the copy has the day, or its memo extends the diary's
        DiaryLonger,  // the diary's extends or holds the copy's: the diary's stays
        BothKept,     // changed on both sides: the diary's, the line, then the copy's
    };
    Memo memo = Memo::Same;
    bool pictureFromCopy = false;  // only the copy had a picture: it is taken
    DayContent result;             // what the diary holds for the day afterwards
    // The copy's picture where both sides hold different ones: the diary keeps its own, this one
    // is written out as a file beside (never lost).
    std::optional<Bytes> pictureSetAside;
    std::string setAsideExtension;
    bool changesDiary() const {
        return memo == Memo::FromCopy || memo == Memo::BothKept || pictureFromCopy;
    }
};

// The rules of a merge, day by day: a day only in the copy is taken; equal memos stay; where one
// memo extends the other (typing went on on one side) the longer stays; where they differ
// otherwise both are kept in the diary's memo, the diary's first. Pictures: an equal one or one
// only on the diary's side stays; one only in the copy is taken; where both differ the diary
// keeps its own and the copy's is set aside. `diary` is nothing (or empty) when the diary has no
// such day.
MergedDay mergeDay(const std::optional<DayContent>& diary, const DayContent& copy,
                   const std::string& copyLabel);

}  // namespace ledgerleaf
