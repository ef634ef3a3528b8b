// The rules of merging a diary copy day by day, as a table of day cases: nothing written on
// either side is lost.
#include <gtest/gtest.h>

#include "store/diary_merge_rules.h"

namespace ledgerleaf {
namespace {

// Two pictures differ only in their fill byte, so 'p' and 'q' give two unequal 64-byte blobs.
Bytes picture(char fill) {
    return Bytes(64, static_cast<std::uint8_t>(fill));
}

// Passed to mergeDay; it reappears inside the separator line that the BothKept case expects
// between the two memos.
const std::string kLabel = "PC-B 2026-12-13 10:15";

TEST(DiaryMergeRulesTest, EachDayCaseKeepsEverythingWritten) {
    using Memo = MergedDay::Memo;
    // One row per day case: diary is nullopt when the diary has no such day, and setAside says the
    // copy's picture is expected to be kept aside rather than taken.
    struct Case {
        const char* what;
        std::optional<DayContent> diary;
        DayContent copy;
        Memo memo;
        bool pictureFromCopy;
        DayContent result;
        bool setAside;
    };
    const DayContent a{"上午写的", {}, ""};
    const DayContent withPicture{"上午写的", picture('p'), "jpg"};
    // Only days whose diary side has no picture take the copy's; when both hold different
    // pictures, the diary keeps its own and the copy's is set aside.
    const Case cases[] = {
        {"only in the copy",
         std::nullopt,
         {"另一台写的", picture('q'), "png"},
         Memo::FromCopy,
         true,
         {"另一台写的", picture('q'), "png"},
         false},
        {"the diary's day is an empty record", DayContent{}, a, Memo::FromCopy, false, a, false},
        {"equal", a, a, Memo::Same, false, a, false},
        {"the copy has nothing for the day", a, DayContent{}, Memo::Same, false, a, false},
        {"the copy's memo extends the diary's",
         a,
         {"上午写的，下午接着写", {}, ""},
         Memo::FromCopy,
         false,
         {"上午写的，下午接着写", {}, ""},
         false},
        {"the diary's memo extends the copy's",
         DayContent{"上午写的，晚上又写", {}, ""},
         a,
         Memo::DiaryLonger,
         false,
         {"上午写的，晚上又写", {}, ""},
         false},
        {"both changed",
         DayContent{"这边改过", {}, ""},
         {"那边改过", {}, ""},
         Memo::BothKept,
         false,
         {"这边改过\n—— 另一份（PC-B 2026-12-13 10:15）——\n那边改过", {}, ""},
         false},
        {"the diary already holds the copy's text (merged before)",
         DayContent{"这边改过\n—— 另一份（PC-B 2026-12-13 10:15）——\n那边改过", {}, ""},
         {"那边改过", {}, ""},
         Memo::DiaryLonger,
         false,
         {"这边改过\n—— 另一份（PC-B 2026-12-13 10:15）——\n那边改过", {}, ""},
         false},
        {"the same picture", withPicture, withPicture, Memo::Same, false, withPicture, false},
        {"a picture only in the copy",
         a,
         {"上午写的", picture('q'), "png"},
         Memo::Same,
         true,
         {"上午写的", picture('q'), "png"},
         false},
        {"different pictures",
         withPicture,
         {"上午写的", picture('q'), "png"},
         Memo::Same,
         false,
         withPicture,
         true},
    };
    for (const Case& c : cases) {
        // Names the case in any failure reported by the checks below.
        SCOPED_TRACE(c.what);
        const MergedDay day = mergeDay(c.diary, c.copy, kLabel);
        EXPECT_EQ(day.memo, c.memo);
        EXPECT_EQ(day.pictureFromCopy, c.pictureFromCopy);
        EXPECT_EQ(day.result, c.result);
        EXPECT_EQ(day.pictureSetAside.has_value(), c.setAside);
        // A set-aside picture must carry the copy's own bytes and extension, so nothing the copy
        // holds is lost.
        if (c.setAside) {
            EXPECT_EQ(*day.pictureSetAside, c.copy.picture);
            EXPECT_EQ(day.setAsideExtension, c.copy.extension);
        }
        // changesDiary must be true exactly when the memo comes from the copy or joins both, or
        // the picture is taken; Same and DiaryLonger alone leave the diary untouched.
        EXPECT_EQ(day.changesDiary(),
                  c.memo == Memo::FromCopy || c.memo == Memo::BothKept || c.pictureFromCopy);
    }
}

}  // namespace
}  // namespace ledgerleaf
