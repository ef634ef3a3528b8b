/*
 * Tests MemoDatabase working over a RecordFacility on a real diary pair in a temporary folder.
 * Each fixture test starts from a folder with no diary, creates one and opens it, then adds days,
 * moves the cursor with find_day, go_to_record or the record scans, and reads the four fields
 * back. The tests pin down the rules: a day is found by the date part of any time, two records of
 * one day resolve to the first, out-of-range dates compare as the calendar bounds, and stored
 * dates are judged on open. Misuse, such as a missing field, no open table or a field of the wrong
 * type, throws FatalError carrying the platform's text.
 */
#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "core/date_time.h"
#include "platform/fatal_error.h"
#include "store/table_format.h"
#include "store_fixture.h"

namespace ledgerleaf::test {
namespace {

constexpr double kApril10 = 40643;  // 2011-04-10

// SetUp checks that no diary exists before creating one, so every test starts empty. Creating does
// not open the diary, so db_open has to follow.
class MemoDatabaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(f.db.db_exists());
        ASSERT_TRUE(f.db.db_create());
        ASSERT_TRUE(f.db.db_exists());
        ASSERT_TRUE(f.db.db_open());
    }
    DiaryFixture f;
};

// Both scans make no calls at all on an empty table, so a visit counter that stays at zero covers
// both of them.
TEST_F(MemoDatabaseTest, EmptyTableFindsNothingAndListsNothing) {
    EXPECT_EQ(f.db.record_count(), 0);
    EXPECT_FALSE(f.db.find_day(kApril10));
    int visits = 0;
    f.db.for_each_record([&] { ++visits; });
    f.db.for_each_summary([&](const RecordSummary&) { ++visits; });
    EXPECT_EQ(visits, 0);
}

// A second facility on the same folder reads the layout that db_create made. The fixture's open
// diary does not stop it, but a second open of the same table within this facility does.
TEST_F(MemoDatabaseTest, CreateDoesNotOpenAndMakesFourFieldsInOrder) {
    RecordFacility other(f.dir.path(), cheapKdf());
    ASSERT_TRUE(other.open("ledgerleaf", "x"));
    EXPECT_EQ(other.field_index(kFieldDate), 0);
    EXPECT_EQ(other.field_index(kFieldMemo), 1);
    EXPECT_EQ(other.field_index(kFieldPicture), 2);
    EXPECT_EQ(other.field_index(kFieldExtension), 3);
    EXPECT_EQ(other.field_type(0), FieldType::DateTime);
    EXPECT_EQ(other.field_type(1), FieldType::Memo);
    EXPECT_EQ(other.field_type(2), FieldType::ByteSet);
    EXPECT_EQ(other.field_type(3), FieldType::Text);
    EXPECT_FALSE(other.open("ledgerleaf")) << "only one open per file within one facility";
}

TEST_F(MemoDatabaseTest, AddDayStoresDatePartAndFindsItByAnyTimeOfThatDay) {
    // The fraction 0.75 is a time of day, and read_date later gives back only the whole day. After
    // add_day the cursor stands on the new record, which is why record_number gives 1 and then 2.
    ASSERT_TRUE(f.db.add_day(kApril10 + 0.75, "今天下雨", bytesOf("PNG..."), "png"));
    EXPECT_EQ(f.db.record_number(), 1);
    ASSERT_TRUE(f.db.add_day(kApril10 + 1, "明天", {}));
    EXPECT_EQ(f.db.record_number(), 2);

    // A lookup at another time of the same day, +0.3, still lands on record 1.
    ASSERT_TRUE(f.db.find_day(kApril10 + 0.3));
    EXPECT_EQ(f.db.record_number(), 1);
    EXPECT_EQ(f.db.read_date(), kApril10);
    EXPECT_EQ(f.db.read_memo(), "今天下雨");
    EXPECT_EQ(f.db.read_picture(), bytesOf("PNG..."));
    EXPECT_EQ(f.db.read_extension(), "png");
    EXPECT_FALSE(f.db.picture_empty());

    ASSERT_TRUE(f.db.find_day(kApril10 + 1));
    // The day added without a picture reads as an empty extension and an empty picture.
    EXPECT_EQ(f.db.read_extension(), "");
    EXPECT_TRUE(f.db.picture_empty());
    EXPECT_FALSE(f.db.find_day(kApril10 - 1));
}

// After its memo is blanked, a record with no picture reports not valid but keeps its place, so
// the count stays at 2. A record with an empty memo but a picture is still valid.
TEST_F(MemoDatabaseTest, EmptiedDayKeepsItsRecordButIsNotValid) {
    ASSERT_TRUE(f.db.add_day(kApril10, "写了又删", {}));
    ASSERT_TRUE(f.db.add_day(kApril10 + 1, "", bytesOf("jpegbytes"), "jpg"));
    ASSERT_TRUE(f.db.find_day(kApril10));
    ASSERT_TRUE(f.db.write_field(kFieldMemo, std::string()));
    EXPECT_EQ(f.db.record_count(), 2);
    std::map<int, bool> valid;
    f.db.for_each_summary([&](const RecordSummary& s) { valid[s.number] = s.valid(); });
    EXPECT_EQ(valid, (std::map<int, bool>{{1, false}, {2, true}}));
}

// The second record of the same day is stored, yet find_day always stops at the lower record
// number.
TEST_F(MemoDatabaseTest, TwoRecordsOfOneDayAreServedByTheFirst) {
    ASSERT_TRUE(f.db.add_day(kApril10, "first", {}));
    ASSERT_TRUE(f.db.add_day(kApril10, "second", {}));
    ASSERT_TRUE(f.db.find_day(kApril10));
    EXPECT_EQ(f.db.record_number(), 1);
}

// Stored dates 5000 days outside the range are found by searching at the bound itself. Searching
// far beyond kLastDay is clamped the same way before it is compared.
TEST_F(MemoDatabaseTest, DatesOutsideTheRangeCompareAsTheBounds) {
    ASSERT_TRUE(f.db.add_day(kFirstDay - 5000, "far past", {}));
    ASSERT_TRUE(f.db.add_day(kLastDay + 5000, "far future", {}));
    ASSERT_TRUE(f.db.find_day(kFirstDay));
    EXPECT_EQ(f.db.read_memo(), "far past");
    ASSERT_TRUE(f.db.find_day(kLastDay + 1e9));
    EXPECT_EQ(f.db.read_memo(), "far future");
}

// What a stored 日期 may be when the diary opens. A time of day is sound: a diary converted
// from the previous version by earlier builds keeps the times its old records had. Anything
// outside the calendar's range, or not a number of days at all, is a damaged diary.
TEST_F(MemoDatabaseTest, StoredDatesAreJudgedWhenTheDiaryOpens) {
    // Each case needs its own DiaryFixture, because a failed open leaves the facility with no
    // current table.
    struct Case {
        const char* name;
        double stored;
        bool sound;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"whole day", kApril10, true},
        {"time of day", kApril10 + 0.75, true},
        {"first day", kFirstDay, true},
        {"last second of the last day", kLastDay + 86399.0 / 86400, true},
        {"before the first day", kFirstDay - 1, false},
        {"after the last day", kLastDay + 1, false},
        {"infinite", inf, false},
        {"minus infinite", -inf, false},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiaryFixture d;
        ASSERT_TRUE(d.db.db_create());
        ASSERT_TRUE(d.db.db_open());
        // The cursor is left on record 2 after these adds, so the raw facility.write below
        // replaces that record's date. This skips add_day's cut to the whole day.
        ASSERT_TRUE(d.db.add_day(kApril10 - 1, "前一天", {}));
        ASSERT_TRUE(d.db.add_day(kApril10, "这一天", {}));
        ASSERT_TRUE(d.facility.write(kFieldDate, c.stored));
        // Closing the diary makes the next open judge the stored date afresh.
        d.facility.close_all();

        const StoreResult opened = d.db.open();
        EXPECT_EQ(opened.ok, c.sound) << opened.error;
        if (!c.sound) {
            EXPECT_EQ(opened.error, open_error::kDamaged);
            EXPECT_FALSE(d.facility.has_current());
            continue;
        }
        // Record 2 holds the altered date. For sound cases it reads back exactly, time of day
        // included.
        d.db.go_to_record(2);
        EXPECT_EQ(d.db.read_date(), c.stored);
        EXPECT_EQ(d.db.read_memo(), "这一天");
    }
}

TEST_F(MemoDatabaseTest, ForEachRecordVisitsInRecordOrderWithTheCursorOnEach) {
    // Days are added in falling date order, so record order differs from date order. The scan
    // follows record order: m0, m1, m2 at numbers 1 to 3.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(f.db.add_day(kApril10 - i, "m" + std::to_string(i), {}));
    std::vector<std::string> memos;
    std::vector<int> numbers;
    f.db.for_each_record([&] {
        memos.push_back(f.db.read_memo());
        numbers.push_back(f.db.record_number());
    });
    EXPECT_EQ(memos, (std::vector<std::string>{"m0", "m1", "m2"}));
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
    // The cursor can still be moved directly after the scan.
    f.db.go_to_record(2);
    EXPECT_EQ(f.db.read_memo(), "m1");
}

TEST_F(MemoDatabaseTest, ValuesSurviveReopenAndClearEmptiesTheTable) {
    ASSERT_TRUE(f.db.add_day(kApril10, "留下来", bytesOf("pic"), "bmp"));
    f.db.close_all();
    ASSERT_TRUE(f.db.db_open());
    ASSERT_TRUE(f.db.find_day(kApril10));
    EXPECT_EQ(f.db.read_memo(), "留下来");
    // After clear_all, record numbering starts again, and the next add becomes record 1.
    ASSERT_TRUE(f.db.clear_all());
    EXPECT_EQ(f.db.record_count(), 0);
    ASSERT_TRUE(f.db.add_day(kApril10, "again", {}));
    EXPECT_EQ(f.db.record_number(), 1);
}

// Memo takes only text and date takes only a number, while the picture field takes bytes.
TEST_F(MemoDatabaseTest, WriteOfTheWrongTypeFails) {
    ASSERT_TRUE(f.db.add_day(kApril10, "x", {}));
    EXPECT_FALSE(f.db.write_field(kFieldMemo, Bytes{1, 2}));
    EXPECT_FALSE(f.db.write_field(kFieldDate, std::string("2011年4月10日")));
    EXPECT_TRUE(f.db.write_field(kFieldPicture, Bytes{1, 2}));
}

// A field name outside the table throws with kFieldMissingText. After close_all, a lookup throws
// with kNoCurrentDatabaseText, and reads throw as well.
TEST_F(MemoDatabaseTest, FatalFaultsCarryThePlatformText) {
    ASSERT_TRUE(f.db.add_day(kApril10, "x", {}));
    try {
        f.db.read_field("天气");
        FAIL() << "no error for a missing field";
    } catch (const FatalError& e) {
        EXPECT_EQ(e.platformText(), kFieldMissingText);
    }
    f.db.close_all();
    try {
        f.db.find_day(kApril10);
        FAIL() << "no error without a current database";
    } catch (const FatalError& e) {
        EXPECT_EQ(e.platformText(), kNoCurrentDatabaseText);
    }
    EXPECT_THROW(f.db.read_memo(), FatalError);
}

// The facility builds a table with the diary's name and field names but a text date field. db_open
// still succeeds, and the type mismatch appears only when the date is read.
TEST(MemoDatabaseSchemaTest, AStoredFieldOfAnotherTypeIsADamagedDatabase) {
    TempDir dir;
    RecordFacility facility(dir.path(), cheapKdf());
    // A table named like the diary whose 日期 is a text field.
    ASSERT_TRUE(facility.create("ledgerleaf", {{kFieldDate, FieldType::Text, 20},
                                               {kFieldMemo, FieldType::Memo, 20},
                                               {kFieldPicture, FieldType::ByteSet, 20},
                                               {kFieldExtension, FieldType::Text, 3}}));
    MemoDatabase db(facility, dir.path());
    ASSERT_TRUE(db.db_open());
    ASSERT_TRUE(
        facility.add_record({std::string("2011"), std::string("m"), Bytes{}, std::string()}));
    try {
        db.read_date();
        FAIL() << "no error for a text date";
    } catch (const FatalError& e) {
        EXPECT_EQ(e.platformText(), kTypeMismatchText);
    }
    // find_day also throws, because it has to read the date field.
    EXPECT_THROW(db.find_day(kApril10), FatalError);
}

}  // namespace
}  // namespace ledgerleaf::test
