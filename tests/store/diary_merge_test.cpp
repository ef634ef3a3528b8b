// Another copy of the diary merged into it, day by day, through the store: every kind of day as
// a table, a protected copy opened with its own password, a failure at any write leaving the
// diary as it was, and the copy moved aside rather than deleted.
#include <gtest/gtest.h>

#include <map>

#include "fault_vfs.h"
#include "store/diary_merge.h"
#include "store/table_format.h"
#include "store_fixture.h"

namespace ledgerleaf::test {
namespace {

namespace fs = std::filesystem;

struct Day {
    std::string memo;
    Bytes picture;
    bool operator==(const Day&) const = default;
};
void PrintTo(const Day& day, std::ostream* out) {
    *out << "{\"" << day.memo << "\", " << day.picture.size() << " picture bytes}";
}
using Content = std::map<double, Day>;

Content contentOf(MemoDatabase& db) {
    Content content;
    db.for_each_record([&] { content[db.read_date()] = {db.read_memo(), db.read_picture()}; });
    return content;
}

void put(MemoDatabase& db, double day, const std::string& memo, const Bytes& picture = {}) {
    if (db.find_day(day)) {
        ASSERT_TRUE(db.write_field(kFieldMemo, memo));
        ASSERT_TRUE(db.write_picture(picture, picture.empty() ? "" : "jpg"));
    } else {
        ASSERT_TRUE(db.add_day(day, memo, picture, picture.empty() ? "" : "jpg"));
    }
}

const std::string kLabel = "PC-B 2026-12-13 10:15";
const Bytes kPictureA = bytesOf("picture-A");
const Bytes kPictureB = bytesOf("picture-B");

// The days of the merge, each on both sides before and in the diary after.
struct DayCase {
    const char* what;
    double day;
    std::optional<Day> diary;  // nothing: the diary has no such day
    std::optional<Day> copy;   // nothing: the copy has no such day
    Day after;
};

std::vector<DayCase> dayCases() {
    const std::string both = "甲写的\n—— 另一份（" + kLabel + "）——\n乙写的";
    return {
        {"equal", 46001, Day{"同一天", {}}, Day{"同一天", {}}, {"同一天", {}}},
        {"copy extends", 46002, Day{"早上", {}}, Day{"早上，下午", {}}, {"早上，下午", {}}},
        {"diary extends", 46003, Day{"晚上写了很多", {}}, Day{"晚上", {}}, {"晚上写了很多", {}}},
        {"both changed", 46004, Day{"甲写的", {}}, Day{"乙写的", {}}, {both, {}}},
        {"only in copy",
         46005,
         std::nullopt,
         Day{"只在另一份", kPictureB},
         {"只在另一份", kPictureB}},
        {"pictures differ",
         46006,
         Day{"看图", kPictureA},
         Day{"看图", kPictureB},
         {"看图", kPictureA}},
        {"picture only in copy",
         46007,
         Day{"有字", {}},
         Day{"有字", kPictureB},
         {"有字", kPictureB}},
        {"only in diary", 46008, Day{"只在这里", kPictureA}, std::nullopt, {"只在这里", kPictureA}},
    };
}

class DiaryMergeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(d.db.db_create());
        ASSERT_TRUE(d.db.db_open());
        // Both sides start from the same diary (the copy carries its identity), then part.
        for (const DayCase& c : dayCases())
            if (c.diary && c.copy)
                put(d.db, c.day, c.diary->memo);
        d.db.close_all();
        fs::create_directory(other.file("sync"));
        copyPair(d.dir.path(), "ledgerleaf", other.file("sync"),
                 "ledgerleaf (PC-B's conflicted copy 2026-12-13)");
        ASSERT_TRUE(d.db.db_open());
        for (const DayCase& c : dayCases())
            if (c.diary)
                put(d.db, c.day, c.diary->memo, c.diary->picture);
        editCopy([](MemoDatabase& copy) {
            for (const DayCase& c : dayCases())
                if (c.copy)
                    put(copy, c.day, c.copy->memo, c.copy->picture);
        });
    }
    static void copyPair(const fs::path& from, const std::string& fromStem, const fs::path& to,
                         const std::string& toStem) {
        // Replaced by remove and copy: mingw's copy_file refuses overwrite_existing.
        for (const std::string ext : {".edb", ".edt"}) {
            const fs::path target = to / pathFromUtf8(toStem + ext);
            fs::remove(target);
            fs::copy_file(from / pathFromUtf8(fromStem + ext), target);
        }
    }
    fs::path copyTable() const {
        return other.file("sync") /
               pathFromUtf8("ledgerleaf (PC-B's conflicted copy 2026-12-13).edb");
    }
    // Opens the copy where it lies under the diary's name, lets `edit` change it, puts it back.
    void editCopy(const std::function<void(MemoDatabase&)>& edit,
                  const std::optional<std::string>& password = std::nullopt) {
        TempDir place;
        copyPair(copyTable().parent_path(), utf8FromPath(copyTable().stem()), place.path(),
                 "ledgerleaf");
        {
            RecordFacility facility(place.path(), cheapKdf());
            MemoDatabase copy(facility, place.path());
            ASSERT_TRUE(copy.db_open(password));
            edit(copy);
        }
        copyPair(place.path(), "ledgerleaf", copyTable().parent_path(),
                 utf8FromPath(copyTable().stem()));
    }
    std::unique_ptr<DiaryCopy> openCopy(const std::optional<std::string>& password = std::nullopt) {
        auto copy = std::make_unique<DiaryCopy>(copyTable(), companionPath(copyTable()),
                                                work.file("reading"));
        EXPECT_TRUE(copy->prepare());
        EXPECT_TRUE(copy->open(password));
        return copy;
    }
    MergeRequest request() {
        MergeRequest r;
        r.backupRoot = d.dir.file("备份");
        r.label = kLabel;
        r.backup = [this] {
            ++backups;
            return StoreResult::success();
        };
        return r;
    }
    Content expectedAfter() const {
        Content after;
        for (const DayCase& c : dayCases())
            after[c.day] = c.after;
        return after;
    }

    DiaryFixture d;
    TempDir other;
    TempDir work;
    int backups = 0;
};

TEST_F(DiaryMergeTest, EachKindOfDayMergesByItsRule) {
    const Content before = contentOf(d.db);
    auto copy = openCopy();
    ASSERT_FALSE(copy->isProtected());
    const MergeCounts counted = countMerge(d.db, *copy);
    EXPECT_EQ(contentOf(d.db), before) << "counting changes nothing";
    EXPECT_EQ(counted.differingDays, 5);

    const MergeResult result = mergeDiaryCopy(d.db, *copy, request());
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(backups, 1);
    EXPECT_EQ(result.counts.daysAdded, 1);
    EXPECT_EQ(result.counts.daysJoined, 3);
    EXPECT_EQ(result.counts.picturesSetAside, 1);
    EXPECT_EQ(result.counts.differingDays, counted.differingDays);

    const Content after = contentOf(d.db);
    for (const DayCase& c : dayCases())
        EXPECT_EQ(after.at(c.day), c.after) << c.what;
    EXPECT_EQ(after.size(), dayCases().size());
    d.db.close_all();
    ASSERT_TRUE(d.db.db_open());
    EXPECT_EQ(contentOf(d.db), after) << "reopened";

    // The copy's picture the diary did not take lies in 备份/合并, named by its day.
    ASSERT_EQ(result.picturesSetAside.size(), 1u);
    EXPECT_EQ(result.picturesSetAside[0], d.dir.file("备份/合并/2025-12-15.jpg"));
    EXPECT_EQ(readFileBytes(result.picturesSetAside[0]), "picture-B");

    // The copy is moved aside, not deleted; its files are whole and still open.
    EXPECT_FALSE(fs::exists(copyTable()));
    ASSERT_EQ(result.copyMovedTo.size(), 2u);
    const fs::path moved =
        d.dir.file("备份/已合并/ledgerleaf (PC-B's conflicted copy 2026-12-13).edb");
    EXPECT_EQ(result.copyMovedTo[0], moved);
    EXPECT_TRUE(fs::exists(companionPath(moved)));
    EXPECT_FALSE(fs::exists(work.file("reading"))) << "the copy read is removed";

    // Merging the same copy again changes nothing, and a name taken gets a number.
    copyPair(moved.parent_path(), utf8FromPath(moved.stem()), copyTable().parent_path(),
             utf8FromPath(copyTable().stem()));
    auto again = openCopy();
    const MergeResult second = mergeDiaryCopy(d.db, *again, request());
    ASSERT_TRUE(second) << second.error;
    EXPECT_EQ(second.counts.differingDays, 1) << "the set-aside picture still differs";
    EXPECT_EQ(contentOf(d.db), after);
    EXPECT_TRUE(fs::exists(d.dir.file("备份/合并/2025-12-15 (2).jpg")));
    EXPECT_TRUE(fs::exists(
        d.dir.file("备份/已合并/ledgerleaf (PC-B's conflicted copy 2026-12-13) (2).edt")));
}

TEST_F(DiaryMergeTest, ACopyOfOneFileLeavesTheDiarysOtherFileInPlace) {
    // Only the .edb was copied by the sync service: the copy is read with the diary's .edt,
    // and only its own file is moved.
    d.db.close_all();
    fs::copy_file(d.edb(), other.file("only.edb"));
    ASSERT_TRUE(d.db.db_open());
    DiaryCopy copy(other.file("only.edb"), d.edt(), work.file("reading"));
    ASSERT_TRUE(copy.prepare());
    ASSERT_TRUE(copy.open(std::nullopt));
    const MergeResult result = mergeDiaryCopy(d.db, copy, request());
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.counts.differingDays, 0);
    EXPECT_TRUE(fs::exists(d.edt()));
    EXPECT_FALSE(fs::exists(other.file("only.edb")));
    EXPECT_EQ(result.copyMovedTo, std::vector<fs::path>{d.dir.file("备份/已合并/only.edb")});
}

TEST_F(DiaryMergeTest, AProtectedCopyOpensWithItsOwnPassword) {
    editCopy([](MemoDatabase& copy) { ASSERT_TRUE(copy.facility().set_password("乙的密码")); });
    ASSERT_TRUE(d.db.facility().set_password("甲的密码"));
    DiaryCopy copy(copyTable(), companionPath(copyTable()), work.file("reading"));
    ASSERT_TRUE(copy.prepare());
    EXPECT_TRUE(copy.isProtected());
    EXPECT_EQ(copy.open(std::nullopt).error, open_error::kWrongPassword);
    EXPECT_EQ(copy.open("甲的密码").error, open_error::kWrongPassword);
    ASSERT_TRUE(copy.open("乙的密码"));
    const MergeResult result = mergeDiaryCopy(d.db, copy, request());
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(contentOf(d.db), expectedAfter());
    d.db.close_all();
    ASSERT_TRUE(d.db.db_open("甲的密码")) << "the diary keeps its own password";
    EXPECT_EQ(contentOf(d.db), expectedAfter());
}

TEST_F(DiaryMergeTest, AFailedBackupStopsTheMerge) {
    const Content before = contentOf(d.db);
    auto copy = openCopy();
    MergeRequest r = request();
    r.backup = [] { return StoreResult::failure("磁盘已满"); };
    const MergeResult result = mergeDiaryCopy(d.db, *copy, r);
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("磁盘已满"), std::string::npos);
    EXPECT_EQ(contentOf(d.db), before);
    EXPECT_TRUE(fs::exists(copyTable()));
}

// Every write and sync of the merge failed in turn: the diary is then as before (open and
// reopened), no set-aside picture is left and the copy stays where it was; once nothing fails,
// the diary is as merged.
TEST_F(DiaryMergeTest, AFailureAnywhereLeavesTheDiaryAsItWas) {
    FaultVfs::install();
    d.db.close_all();
    const Content after = expectedAfter();
    bool completed = false;
    int failures = 0;
    for (int n = 1; !completed && n < 200; ++n) {
        TempDir attempt;
        copyPair(d.dir.path(), "ledgerleaf", attempt.path(), "ledgerleaf");
        RecordFacility facility(attempt.path(), cheapKdf());
        MemoDatabase db(facility, attempt.path());
        ASSERT_TRUE(db.db_open());
        const Content before = contentOf(db);
        auto copy = openCopy();
        MergeRequest r = request();
        r.backupRoot = attempt.file("备份");

        FaultVfs::arm(n);
        const MergeResult result = mergeDiaryCopy(db, *copy, r);
        FaultVfs::disarm();
        completed = result.ok && !FaultVfs::fired();
        if (!result) {
            ++failures;
            EXPECT_TRUE(FaultVfs::fired()) << result.error;
            EXPECT_TRUE(fs::exists(copyTable())) << "n=" << n;
            EXPECT_FALSE(fs::exists(attempt.file("备份/合并/2025-12-15.jpg"))) << "n=" << n;
        }
        EXPECT_EQ(contentOf(db), result ? after : before) << "open, n=" << n;
        db.close_all();
        ASSERT_TRUE(db.db_open()) << "n=" << n;
        EXPECT_EQ(contentOf(db), result ? after : before) << "reopened, n=" << n;
        if (result.ok) {
            // Put the copy back for the next attempt.
            copyPair(attempt.file("备份/已合并"), utf8FromPath(copyTable().stem()),
                     copyTable().parent_path(), utf8FromPath(copyTable().stem()));
        }
    }
    EXPECT_TRUE(completed);
    EXPECT_GT(failures, 0);
}

}  // namespace
}  // namespace ledgerleaf::test
