// The two files of a pair from different moments of one diary, or from two diaries: such a pair
// opens only when its files were committed together (a keystroke commit writes the companion
// alone and keeps the moment), and is otherwise told as files of different moments: never
// damage, never changed.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <map>

#include "store/backup_restore.h"
#include "store/table_format.h"
#include "store_fixture.h"

namespace ledgerleaf::test {
namespace {

namespace fs = std::filesystem;

const std::string kPassword = "同一个密码";

struct FileBytes {
    std::string edb;
    std::string edt;
};

// One diary through four states, each file kept as it was:
//   S0 two days;  S1 a keystroke on day 2 (the companion alone);
//   S2 a day added (both files);  S3 the extension of day 1 changed (both files).
// And a second diary of its own, with the same days.
struct Moments {
    std::array<FileBytes, 4> states;
    FileBytes other;
    std::array<std::string, 4> memoOfDay2{"第二天", "第二天，又写了一句", "第二天，又写了一句",
                                          "第二天，又写了一句"};
};

FileBytes take(const DiaryFixture& f) {
    return {readFileBytes(f.edb()), readFileBytes(f.edt())};
}

Moments makeMoments(bool protectedDiary) {
    Moments m;
    {
        DiaryFixture f;
        EXPECT_TRUE(f.db.db_create());
        EXPECT_TRUE(f.db.db_open());
        if (protectedDiary) {
            EXPECT_TRUE(f.facility.set_password(kPassword));
        }
        EXPECT_TRUE(f.db.add_day(40000, "第一天", {}));
        EXPECT_TRUE(f.db.add_day(40001, m.memoOfDay2[0], {}));
        f.db.close_all();
        m.states[0] = take(f);
        EXPECT_TRUE(f.db.db_open(protectedDiary ? std::optional(kPassword) : std::nullopt));
        f.db.go_to_record(2);
        EXPECT_TRUE(f.db.write_field(kFieldMemo, m.memoOfDay2[1]));
        f.db.close_all();
        m.states[1] = take(f);
        EXPECT_EQ(m.states[1].edb, m.states[0].edb) << "a keystroke must write the companion only";
        EXPECT_TRUE(f.db.db_open(protectedDiary ? std::optional(kPassword) : std::nullopt));
        EXPECT_TRUE(f.db.add_day(40002, "第三天", {}));
        f.db.close_all();
        m.states[2] = take(f);
        EXPECT_TRUE(f.db.db_open(protectedDiary ? std::optional(kPassword) : std::nullopt));
        f.db.go_to_record(1);
        EXPECT_TRUE(f.db.write_field(kFieldExtension, std::string("bmp")));
        f.db.close_all();
        m.states[3] = take(f);
    }
    {
        DiaryFixture f;
        EXPECT_TRUE(f.db.db_create());
        EXPECT_TRUE(f.db.db_open());
        if (protectedDiary) {
            EXPECT_TRUE(f.facility.set_password(kPassword));
        }
        EXPECT_TRUE(f.db.add_day(40000, "第一天", {}));
        EXPECT_TRUE(f.db.add_day(40001, m.memoOfDay2[0], {}));
        f.db.close_all();
        m.other = take(f);
    }
    return m;
}

std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir))
        files[utf8FromPath(entry.path().filename())] = readFileBytes(entry.path());
    return files;
}

class PairMomentsTest : public ::testing::TestWithParam<bool> {
  protected:
    static void SetUpTestSuite() {
        plain_ = new Moments(makeMoments(false));
        locked_ = new Moments(makeMoments(true));
    }
    static void TearDownTestSuite() {
        delete plain_;
        delete locked_;
    }
    const Moments& moments() const { return GetParam() ? *locked_ : *plain_; }
    std::optional<std::string> password() const {
        return GetParam() ? std::optional(kPassword) : std::nullopt;
    }
    static Moments* plain_;
    static Moments* locked_;
};
Moments* PairMomentsTest::plain_ = nullptr;
Moments* PairMomentsTest::locked_ = nullptr;

// Every table file of S0-S3 with every companion of S0-S3.
TEST_P(PairMomentsTest, APairOpensOnlyWhenItsFilesWereCommittedTogether) {
    const Moments& m = moments();
    // The moments: S0 and S1 share the table file's commit; S2 and S3 each have their own.
    const int moment[4] = {0, 0, 2, 3};
    for (int t = 0; t < 4; ++t) {
        for (int c = 0; c < 4; ++c) {
            SCOPED_TRACE("table file of S" + std::to_string(t) + ", companion of S" +
                         std::to_string(c));
            DiaryFixture f;
            writeFileBytes(f.edb(), m.states[t].edb);
            writeFileBytes(f.edt(), m.states[c].edt);
            const auto before = snapshot(f.dir.path());
            const bool together = moment[t] == moment[c];
            EXPECT_EQ(inspectPair(f.edb()),
                      together ? PairCondition::Readable : PairCondition::Unmatched);
            const StoreResult r = f.db.open(password());
            if (together) {
                ASSERT_TRUE(r) << r.error;
                f.db.go_to_record(2);
                EXPECT_EQ(f.db.read_memo(), m.memoOfDay2[c]);
                f.db.close_all();
            } else {
                EXPECT_EQ(r.error, open_error::kDifferentMoments);
                EXPECT_EQ(snapshot(f.dir.path()), before) << "nothing may change or be renamed";
            }
        }
    }
}

// A table file of one diary with the companion of another, both ways round: never read
// against each other, never damage.
TEST_P(PairMomentsTest, FilesOfTwoDiariesAreNeverReadTogether) {
    const Moments& m = moments();
    for (const auto& [edb, edt] :
         {std::pair{m.states[0].edb, m.other.edt}, std::pair{m.other.edb, m.states[3].edt}}) {
        DiaryFixture f;
        writeFileBytes(f.edb(), edb);
        writeFileBytes(f.edt(), edt);
        const auto before = snapshot(f.dir.path());
        EXPECT_EQ(inspectPair(f.edb()), PairCondition::Unmatched);
        const StoreResult r = f.db.open(password());
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error, open_error::kDamaged);
        EXPECT_EQ(snapshot(f.dir.path()), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, PairMomentsTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Protected" : "Plain"; });

}  // namespace
}  // namespace ledgerleaf::test
