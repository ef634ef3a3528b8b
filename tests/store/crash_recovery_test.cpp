// A crash in the middle of a commit leaves a journal beside the pair. The next start must see
// the pair as it was before or after that commit: a protected diary still asks for its
// password, and it opens with the password that belongs to the state it holds.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "crash_images.h"
#include "fault_vfs.h"
#include "store/table_format.h"
#include "store_fixture.h"

namespace ledgerleaf::test {
namespace {

namespace fs = std::filesystem;

using Row = std::tuple<double, std::string, Bytes, std::string>;

std::vector<Row> rowsOf(MemoDatabase& db) {
    std::vector<Row> rows;
    db.for_each_record([&] {
        rows.emplace_back(db.read_date(), db.read_memo(), db.read_picture(), db.read_extension());
    });
    return rows;
}

struct CrashPoint;
void PrintTo(const CrashPoint& point, std::ostream* os);

struct CrashPoint {
    const char* name;
    const char* password;       // the diary's password before the operation; "" for none
    const char* passwordAfter;  // and after it
    std::function<bool(RecordFacility&, MemoDatabase&)> run;
    std::function<void(std::vector<Row>&)> change;  // how the rows after differ
};

const CrashPoint kCrashPoints[] = {
    {"AddDayProtected", "旧密码", "旧密码",
     [](RecordFacility&, MemoDatabase& db) {
         return db.add_day(40100, "新的一天", Bytes(6000, 7), "png");
     },
     [](std::vector<Row>& rows) { rows.emplace_back(40100.0, "新的一天", Bytes(6000, 7), "png"); }},
    {"KeystrokeProtected", "旧密码", "旧密码",
     [](RecordFacility&, MemoDatabase& db) {
         // What one keystroke in the editor stores: the memo, and the picture unchanged.
         return db.find_day(40001) && db.write_field(kFieldMemo, std::string("第1天，再写一字")) &&
                db.write_field(kFieldPicture, Bytes(9001, 1));
     },
     [](std::vector<Row>& rows) { std::get<1>(rows[1]) = "第1天，再写一字"; }},
    {"ChangePassword", "旧密码", "新密码",
     [](RecordFacility& facility, MemoDatabase&) { return facility.set_password("新密码").ok; },
     [](std::vector<Row>&) {}},
    {"SetPasswordOnAPlainDiary", "", "新密码",
     [](RecordFacility& facility, MemoDatabase&) { return facility.set_password("新密码").ok; },
     [](std::vector<Row>&) {}},
    {"AddDayPlain", "", "",
     [](RecordFacility&, MemoDatabase& db) { return db.add_day(40100, "新的一天", {}, ""); },
     [](std::vector<Row>& rows) { rows.emplace_back(40100.0, "新的一天", Bytes{}, ""); }},
};

void PrintTo(const CrashPoint& point, std::ostream* os) {
    *os << point.name;
}

class CrashRecoveryTest : public ::testing::TestWithParam<CrashPoint> {};

// The start path on the image of every sync point: the protection test decides on the
// password entry, the password check and the open succeed with the password of the state the
// pair holds, and that state is exactly the one before or the one after the operation.
TEST_P(CrashRecoveryTest, EveryCrashPointStartsWithThePasswordEntryAndOpensBeforeOrAfter) {
    const CrashPoint& point = GetParam();
    FaultVfs::install();  // before the first connection, which keeps the VFS it was opened with
    DiaryFixture f;
    ASSERT_TRUE(f.db.db_create());
    ASSERT_TRUE(f.db.db_open());
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(f.db.add_day(40000 + i, "第" + std::to_string(i) + "天",
                                 i % 2 ? Bytes(9000 + i, i) : Bytes{}, i % 2 ? "jpg" : ""));
    const std::vector<Row> before = rowsOf(f.db);
    std::vector<Row> after = before;
    point.change(after);
    const std::string passwordBefore = point.password;
    const std::string passwordAfter = point.passwordAfter;
    if (!passwordBefore.empty()) {
        ASSERT_TRUE(f.facility.set_password(passwordBefore));
    }
    f.db.close_all();
    ASSERT_TRUE(passwordBefore.empty() ? f.db.db_open() : f.db.db_open(passwordBefore));

    const auto images =
        imagesAtEverySync(f.dir.path(), [&] { EXPECT_TRUE(point.run(f.facility, f.db)); });
    f.db.close_all();

    int withJournal = 0;
    for (std::size_t k = 0; k < images.size(); ++k) {
        SCOPED_TRACE("image " + std::to_string(k) + " of " + std::to_string(images.size()));
        restoreImage(f.dir.path(), images[k]);
        withJournal += holdsHotJournal(images[k]);

        RecordFacility facility(f.dir.path(), cheapKdf());
        MemoDatabase db(facility, f.dir.path());
        const bool asks = facility.is_encrypted(kMemoDatabaseName);
        const std::string password = !asks ? ""
                                     : facility.check_password(kMemoDatabaseName, passwordAfter)
                                         ? passwordAfter
                                         : passwordBefore;
        if (asks) {
            EXPECT_TRUE(facility.check_password(kMemoDatabaseName, password).ok);
        }
        const StoreResult opened =
            facility.open(kMemoDatabaseName, std::nullopt,
                          asks ? std::optional<std::string>(password) : std::nullopt);
        ASSERT_TRUE(opened.ok) << opened.error;
        const std::vector<Row> rows = rowsOf(db);
        const bool isBefore = rows == before && password == passwordBefore;
        const bool isAfter = rows == after && password == passwordAfter;
        EXPECT_TRUE(isBefore || isAfter)
            << rows.size() << " rows under the password \"" << password << "\"";
        if (k == 0) {
            EXPECT_TRUE(isBefore);
        }
        if (k + 1 == images.size()) {
            EXPECT_TRUE(isAfter);
        }
        db.close_all();
        EXPECT_FALSE(holdsHotJournal(imageOf(f.dir.path()))) << "a journal was not played back";
        if (HasFailure())
            return;
    }
    EXPECT_GT(withJournal, 0) << "no sync point left a hot journal; the test proves little";
}

INSTANTIATE_TEST_SUITE_P(Operations, CrashRecoveryTest, ::testing::ValuesIn(kCrashPoints),
                         [](const auto& info) { return std::string(info.param.name); });

// A protected diary with the companion of a change one file ahead of the other: the journal
// beside it must be played back before the protection is even looked at.
struct LeftJournal {
    const char* name;
    std::function<void(const fs::path& journal)> lay;
    bool opens;  // false: the pair is reported damaged
};

const LeftJournal kLeftJournals[] = {
    {"GarbageJournal",
     [](const fs::path& journal) { writeFileBytes(journal, std::string(3000, '\x5a')); }, true},
    {"JournalThatCannotBeRead", [](const fs::path& journal) { fs::create_directory(journal); },
     false},
};

void PrintTo(const LeftJournal& journal, std::ostream* os) {
    *os << journal.name;
}

class LeftJournalTest : public ::testing::TestWithParam<LeftJournal> {};

TEST_P(LeftJournalTest, IsPlayedBackOrReportedAsDamage) {
    DiaryFixture f;
    ASSERT_TRUE(f.db.db_create());
    ASSERT_TRUE(f.db.db_open());
    ASSERT_TRUE(f.db.add_day(40000, "第一天", Bytes(500, 1), "jpg"));
    ASSERT_TRUE(f.facility.set_password("口令"));
    f.db.close_all();
    for (const fs::path& file : {f.edb(), f.edt()})
        GetParam().lay(journalPath(file));

    if (GetParam().opens) {
        EXPECT_TRUE(f.facility.is_encrypted(kMemoDatabaseName));
        EXPECT_TRUE(f.facility.check_password(kMemoDatabaseName, "口令").ok);
        ASSERT_TRUE(f.db.db_open("口令"));
        EXPECT_TRUE(f.db.find_day(40000));
        EXPECT_EQ(f.db.read_memo(), "第一天");
        EXPECT_FALSE(journalLeft(f.edb()));
    } else {
        EXPECT_EQ(f.facility.check_password(kMemoDatabaseName, "口令").error, open_error::kDamaged);
        const StoreResult r = f.facility.open(kMemoDatabaseName, std::nullopt, "口令");
        EXPECT_EQ(r.error, open_error::kDamaged);
        EXPECT_FALSE(f.facility.has_current());
    }
}

INSTANTIATE_TEST_SUITE_P(Journals, LeftJournalTest, ::testing::ValuesIn(kLeftJournals),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ledgerleaf::test
