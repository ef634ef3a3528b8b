// A power cut at each sync of a change, and just after it returns: whatever reached the disk,
// the pair opens and holds either the content from before the change or the one from after,
// also when the folder is opened from another place after the cut (a USB stick under another
// drive letter, a renamed folder): a change of both files names its super-journal by full path.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <tuple>

#include "crash_images.h"
#include "power_cut_vfs.h"
#include "store_fixture.h"

namespace ledgerleaf::test {
namespace {

namespace fs = std::filesystem;

using Row = std::tuple<double, std::string, Bytes, std::string>;
using Rows = std::vector<Row>;

Rows rowsOf(MemoDatabase& db) {
    Rows rows;
    db.for_each_record([&] {
        rows.emplace_back(db.read_date(), db.read_memo(), db.read_picture(), db.read_extension());
    });
    return rows;
}

std::optional<Rows> reopen(const fs::path& dir, const std::string& password) {
    RecordFacility facility(dir, cheapKdf());
    MemoDatabase db(facility, dir);
    if (!(password.empty() ? db.db_open() : db.db_open(password)))
        return std::nullopt;
    return rowsOf(db);
}

struct Change {
    const char* name;
    const char* password;  // "" for a plain diary
    // At most this many syncs: a keystroke's commit is kept to two.
    int syncLimit;
    std::function<bool(MemoDatabase&)> run;
    std::function<void(Rows&)> expectedChange;
};

// The save of one keystroke rewrites the day's memo (the picture is unchanged and not written).
bool keystroke(MemoDatabase& db) {
    return db.find_day(40002) && db.write_field(kFieldMemo, std::string("第2天，又多写了一个字")) &&
           db.write_field(kFieldPicture, Bytes());
}

const Change kChanges[] = {
    {"Keystroke", "", 2, keystroke, [](Rows& r) { std::get<1>(r[2]) = "第2天，又多写了一个字"; }},
    {"KeystrokeProtected", "pw", 2, keystroke,
     [](Rows& r) { std::get<1>(r[2]) = "第2天，又多写了一个字"; }},
    {"AddRecord", "", 0,
     [](MemoDatabase& db) { return db.add_day(40100, "新的一天", Bytes(3000, 7), "png"); },
     [](Rows& r) { r.emplace_back(40100.0, "新的一天", Bytes(3000, 7), "png"); }},
    {"AddRecordProtected", "pw", 0,
     [](MemoDatabase& db) { return db.add_day(40100, "新的一天", Bytes(3000, 7), "png"); },
     [](Rows& r) { r.emplace_back(40100.0, "新的一天", Bytes(3000, 7), "png"); }},
};

enum class Where { SamePlace, Moved };

struct Case {
    Change change;
    Where where;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.change.name << (c.where == Where::Moved ? "Moved" : "");
}

std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (const Where where : {Where::SamePlace, Where::Moved})
        for (const Change& change : kChanges)
            cases.push_back({change, where});
    return cases;
}

class PowerCutTest : public ::testing::TestWithParam<Case> {};

TEST_P(PowerCutTest, ThePairHoldsTheStateBeforeOrAfter) {
    PowerCutVfs::install();
    const Change& change = GetParam().change;
    const bool move = GetParam().where == Where::Moved;
    const std::string password = change.password;

    TempDir base;
    {
        RecordFacility facility(base.path(), cheapKdf());
        MemoDatabase db(facility, base.path());
        ASSERT_TRUE(db.db_create());
        ASSERT_TRUE(db.db_open());
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(db.add_day(40000 + i, "第" + std::to_string(i) + "天",
                                   i % 2 ? Bytes(5000 + i, i) : Bytes{}, i % 2 ? "jpg" : ""));
        if (!password.empty()) {
            ASSERT_TRUE(facility.set_password(password));
        }
    }
    const auto before = reopen(base.path(), password);
    ASSERT_TRUE(before);
    Rows after = *before;
    change.expectedChange(after);

    // cut = 0: the change runs to its end and the power fails right after it returned.
    // cut = 1..syncs: the power fails at that sync.
    int syncs = -1;
    bool sawBefore = false;
    bool sawJournal = false;
    for (int cut = 0; cut <= syncs || syncs < 0; ++cut) {
        TempDir work;
        TempDir elsewhere;
        for (const char* file : {"ledgerleaf.edb", "ledgerleaf.edt"})
            fs::copy_file(base.file(file), work.file(file));
        bool ok = false;
        {
            RecordFacility facility(work.path(), cheapKdf());
            MemoDatabase db(facility, work.path());
            ASSERT_TRUE(password.empty() ? db.db_open() : db.db_open(password));
            PowerCutVfs::arm(cut);
            ok = change.run(db);
            if (cut == 0) {
                syncs = PowerCutVfs::syncs();
                PowerCutVfs::cutNow();
            }
            EXPECT_EQ(ok, cut == 0) << "cut at sync " << cut;
            db.close_all();
        }
        PowerCutVfs::restoreDisk();
        sawJournal = sawJournal || holdsHotJournal(imageOf(work.path()));
        fs::path folder = work.path();
        if (move) {
            folder = elsewhere.file("换了地方的日记");
            fs::rename(work.path(), folder);
        }
        const auto found = reopen(folder, password);
        ASSERT_TRUE(found) << "the pair does not open after a cut at sync " << cut;
        EXPECT_TRUE(*found == *before || *found == after)
            << "neither before nor after, cut at sync " << cut;
        sawBefore = sawBefore || *found == *before;
        // Once opened, nothing of the crash is left for a later open to play back.
        EXPECT_FALSE(holdsHotJournal(imageOf(folder))) << "cut at sync " << cut;
        if (HasFailure())
            return;
    }
    EXPECT_GT(syncs, 0);
    EXPECT_TRUE(sawBefore) << "no cut took anything away";
    EXPECT_TRUE(sawJournal) << "no cut left a journal to play back";
    if (change.syncLimit > 0) {
        EXPECT_LE(syncs, change.syncLimit);
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, PowerCutTest, ::testing::ValuesIn(allCases()),
                         [](const auto& info) {
                             return std::string(info.param.change.name) +
                                    (info.param.where == Where::Moved ? "Moved" : "");
                         });

}  // namespace
}  // namespace ledgerleaf::test
