// Diary folders written by someone else: planted SQL, settings that would make the key
// derivation run for hours. Each opens to its verdict at once, runs nothing, and leaves every
// file as it was.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <map>
#include <optional>

#include "store/companion_check.h"
#include "store/sqlite_connection.h"
#include "store/sqlite_statement.h"
#include "store/stored_table.h"
#include "store/table_format.h"
#include "store_fixture.h"

namespace ledgerleaf::test {
namespace {

namespace fs = std::filesystem;

// Runs SQL on a file the way another program would: nothing of ours in between.
void plant(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(utf8FromPath(file).c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db) << "\n"
        << sql;
    sqlite3_close(db);
}

std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir))
        files[utf8FromPath(entry.path().filename())] = readFileBytes(entry.path());
    return files;
}

void protect(DiaryFixture& f) {
    ASSERT_TRUE(f.db.db_open());
    ASSERT_TRUE(f.facility.set_password("秘密"));
    f.db.close_all();
}

void setKdf(DiaryFixture& f, std::uint64_t passes, std::uint64_t memory) {
    protect(f);
    plant(f.edb(), "UPDATE meta SET value = " + std::to_string(passes) +
                       " WHERE key = 'kdf_ops'; UPDATE meta SET value = " + std::to_string(memory) +
                       " WHERE key = 'kdf_mem'");
}

// Never ends unless something stops it.
constexpr const char* kEndless =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c";

struct HostileFolder {
    const char* name;
    std::function<void(DiaryFixture&)> plant;
    std::optional<std::string> password;
    const char* error;
};

void PrintTo(const HostileFolder& h, std::ostream* os) {
    *os << h.name;
}

class HostileFolderTest : public ::testing::TestWithParam<HostileFolder> {
  public:
    static void SetUpTestSuite() {
        source_ = new DiaryFixture;
        DiaryFixture& f = *source_;
        ASSERT_TRUE(f.db.db_create());
        ASSERT_TRUE(f.db.db_open());
        for (int i = 0; i < 6; ++i)
            ASSERT_TRUE(f.db.add_day(40000 + i, "第" + std::to_string(i) + "天的日记",
                                     i % 2 ? Bytes(2000, i) : Bytes{}, i % 2 ? "jpg" : ""));
        f.db.close_all();
    }
    static void TearDownTestSuite() { delete source_; }

  protected:
    static DiaryFixture* source_;
};
DiaryFixture* HostileFolderTest::source_ = nullptr;

TEST_P(HostileFolderTest, OpensToItsVerdictAndTouchesNothing) {
    DiaryFixture f;
    fs::copy_file(source_->edb(), f.edb());
    fs::copy_file(source_->edt(), f.edt());
    GetParam().plant(f);
    if (HasFatalFailure())
        return;
    const auto before = snapshot(f.dir.path());

    const StoreResult r = f.facility.open("ledgerleaf", std::nullopt, GetParam().password);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, GetParam().error);
    EXPECT_FALSE(f.facility.has_current());
    // The start asks the same question before the password box: damage is said there too.
    TableMeta meta;
    const StoreResult probed = StoredTable::probe(f.edb(), meta);
    if (std::string(GetParam().error) == open_error::kDamaged) {
        EXPECT_EQ(probed.error, open_error::kDamaged);
    } else {
        EXPECT_TRUE(probed.ok) << probed.error;
    }
    EXPECT_EQ(snapshot(f.dir.path()), before) << "nothing may be written, created or deleted";
}

const std::uint64_t kMiB = 1u << 20;

const HostileFolder kHostileFolders[] = {
    {"TriggerErasingDays",
     [](DiaryFixture& f) {
         plant(f.edt(),
               "CREATE TRIGGER erase AFTER UPDATE ON vals BEGIN DELETE FROM vals WHERE number < 3;"
               " DELETE FROM digests WHERE number < 3; END");
     },
     std::nullopt, open_error::kDamaged},
    {"TriggerInTheTableFile",
     [](DiaryFixture& f) {
         plant(f.edb(),
               "CREATE TRIGGER erase AFTER UPDATE ON records BEGIN"
               " DELETE FROM records; END");
     },
     std::nullopt, open_error::kDamaged},
    {"EndlessViewInPlaceOfMeta",
     [](DiaryFixture& f) {
         plant(f.edb(), std::string("DROP TABLE meta; CREATE VIEW meta(key, value) AS ") +
                            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c)"
                            " SELECT 'format', x FROM c");
     },
     std::nullopt, open_error::kDamaged},
    {"ViewBesideTheTables",
     [](DiaryFixture& f) { plant(f.edt(), "CREATE VIEW everything AS SELECT * FROM vals"); },
     std::nullopt, open_error::kDamaged},
    {"ExtraTable", [](DiaryFixture& f) { plant(f.edb(), "CREATE TABLE notes(body TEXT)"); },
     std::nullopt, open_error::kDamaged},
    {"ExtraIndex", [](DiaryFixture& f) { plant(f.edt(), "CREATE INDEX by_data ON vals(data)"); },
     std::nullopt, open_error::kDamaged},
    {"ExtraIndexOnExpression",
     [](DiaryFixture& f) {
         plant(f.edb(), "CREATE INDEX costly ON records(length(zeroblob(100000000 + number)))");
     },
     std::nullopt, open_error::kDamaged},
    {"GeneratedColumn",
     [](DiaryFixture& f) {
         plant(f.edb(), "ALTER TABLE records ADD COLUMN g AS (length(zeroblob(1000000000)))");
     },
     std::nullopt, open_error::kDamaged},
    {"KdfAtTheBoundAsksForThePassword",
     [](DiaryFixture& f) { setKdf(f, KdfParams::kMostPasses, KdfParams::kMostMemory); },
     std::nullopt, open_error::kWrongPassword},
    {"KdfPassesBeyondTheBound",
     [](DiaryFixture& f) { setKdf(f, KdfParams::kMostPasses + 1, 64 * kMiB); }, "秘密",
     open_error::kDamaged},
    {"KdfMemoryBeyondTheBound",
     [](DiaryFixture& f) { setKdf(f, 3, KdfParams::kMostMemory + 1024); }, "秘密",
     open_error::kDamaged},
    {"KdfAtLibsodiumsLimits",
     [](DiaryFixture& f) { setKdf(f, 4294967295u, std::uint64_t{4} << 40); }, "秘密",
     open_error::kDamaged},
    {"KdfBeyondTheBoundWithoutPassword", [](DiaryFixture& f) { setKdf(f, 1000000, 64 * kMiB); },
     std::nullopt, open_error::kDamaged},
};

INSTANTIATE_TEST_SUITE_P(Folders, HostileFolderTest, ::testing::ValuesIn(kHostileFolders),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostileFolderFollowUp, ATriggerPlantedWhileTheDiaryIsOpenNeverRunsAndIsReported) {
    DiaryFixture f;
    ASSERT_TRUE(f.db.db_create());
    ASSERT_TRUE(f.db.db_open());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(f.db.add_day(40000 + i, "第" + std::to_string(i) + "天", Bytes{}, ""));
    // Planted by another program while the diary is open; in the diary's own journal mode: on
    // Windows the diary's connection keeps its emptied journal open, which a connection that
    // deletes its journal could not do.
    plant(f.edt(),
          "PRAGMA journal_mode=TRUNCATE;"
          "CREATE TRIGGER erase AFTER UPDATE ON vals BEGIN DELETE FROM vals WHERE number <> "
          "NEW.number; DELETE FROM digests WHERE number <> NEW.number; END");
    // The next write finds the file changed from outside and writes nothing over it (the desk
    // then opens the diary again, and the open refuses the planted trigger); connections run no
    // trigger in any case (below).
    ASSERT_TRUE(f.db.find_day(40001));
    EXPECT_FALSE(f.db.write_field(kFieldMemo, std::string("第1天，改过了")));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(f.db.find_day(40000 + i));
        EXPECT_FALSE(f.db.read_memo().empty()) << "day " << i << " was erased";
    }
    const CompanionCheckResult check = checkCompanionValues(f.edb(), nullptr);
    EXPECT_EQ(check.kind, CompanionCheckResult::Kind::Damaged);
}

// A connection of ours on a file that is not a diary: the guards hold for every connection.
class ConnectionGuardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        file_ = dir_.file("其他.db");
        plant(file_,
              "CREATE TABLE t(x); CREATE TABLE log(x);"
              "CREATE TRIGGER tr AFTER INSERT ON t BEGIN INSERT INTO log VALUES (NEW.x); END;"
              "CREATE VIEW v AS SELECT x FROM t");
        ASSERT_TRUE(db_.open(file_, SqliteConnection::Mode::ReadWrite));
    }
    long long count(const std::string& table) {
        SqliteStatement st(db_, "SELECT count(*) FROM " + table);
        return st.step() ? st.columnInt(0) : -1;
    }
    TempDir dir_;
    fs::path file_;
    SqliteConnection db_;
};

TEST_F(ConnectionGuardTest, TriggersAndViewsNeverRun) {
    ASSERT_TRUE(db_.exec("INSERT INTO t VALUES (1)"));
    EXPECT_EQ(count("t"), 1);
    EXPECT_EQ(count("log"), 0) << "the trigger ran";
    EXPECT_EQ(count("v"), -1) << "the view was read";
}

TEST_F(ConnectionGuardTest, AStatementThatWouldNeverEndIsStopped) {
    SqliteStatement st(db_, kEndless);
    while (st.step()) {
    }
    EXPECT_TRUE(st.failed());
    EXPECT_EQ(db_.lastCode() & 0xff, SQLITE_INTERRUPT);
    EXPECT_FALSE(db_.exec(std::string("SELECT count(*) FROM (") + kEndless + ")"));
    EXPECT_EQ(db_.lastCode() & 0xff, SQLITE_INTERRUPT);
}

// The bound is per statement: statements that each stay below it run to their end however
// many of them a connection runs, and however much work they do together.
TEST_F(ConnectionGuardTest, TheBoundCountsEachStatementOnItsOwn) {
    const auto stepsFor = [&](long long rows, bool& done) {
        const std::string sql =
            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
            std::to_string(rows) + ") SELECT count(*) FROM c";
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_.handle(), sql.c_str(), -1, &st, nullptr), SQLITE_OK);
        int rc = SQLITE_ROW;
        while (rc == SQLITE_ROW)
            rc = sqlite3_step(st);
        done = rc == SQLITE_DONE;
        const long long steps = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 0);
        sqlite3_finalize(st);
        return steps;
    };
    bool done = false;
    const long long perRow = stepsFor(10000, done) / 10000 + 1;
    ASSERT_TRUE(done);
    const long long rows = SqliteConnection::kStatementWork * 6 / 10 / perRow;
    for (int i = 0; i < 2; ++i) {
        const long long steps = stepsFor(rows, done);
        EXPECT_TRUE(done) << "statement " << i << " was stopped after " << steps << " steps";
    }
    stepsFor(rows * 2, done);
    EXPECT_FALSE(done) << "a statement beyond the bound ran to its end";
}

}  // namespace
}  // namespace ledgerleaf::test
