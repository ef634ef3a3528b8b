// Another program holding a lock on a file of the pair for a moment: every change waits for
// it and completes; a lock held longer than the bound makes the change fail and leaves the
// pair as it was.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "store/sqlite_connection.h"
#include "store_fixture.h"

namespace ledgerleaf::test {
namespace {

using std::chrono::milliseconds;

// Holds a lock on one file from a thread of its own: a read lock, or the write lock of a change
// that is never committed.
class OtherProgram {
  public:
    OtherProgram(const std::filesystem::path& file, bool writing, milliseconds hold) {
        std::promise<bool> holding;
        std::future<bool> held = holding.get_future();
        thread_ = std::thread([file, writing, hold, holding = std::move(holding)]() mutable {
            sqlite3* db = nullptr;
            sqlite3_open(utf8FromPath(file).c_str(), &db);
            const char* sql = writing ? "BEGIN IMMEDIATE; CREATE TABLE other_program(x);"
                                      : "BEGIN; SELECT count(*) FROM sqlite_schema;";
            const bool locked = sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
            holding.set_value(locked);
            if (locked)
                std::this_thread::sleep_for(hold);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        });
        ok_ = held.get();
    }
    ~OtherProgram() { thread_.join(); }
    bool ok() const { return ok_; }

  private:
    std::thread thread_;
    bool ok_ = false;
};

struct LockCase {
    const char* name;
    const char* file;
    bool writing;
    std::function<bool(DiaryFixture&)> change;
};

bool writeMemo(DiaryFixture& f) {
    return f.db.find_day(40001) && f.db.write_field(kFieldMemo, std::string("改过的"));
}

const LockCase kCases[] = {
    {"WriteMemoPastAReader", "ledgerleaf.edt", false, writeMemo},
    {"WriteMemoPastAWriter", "ledgerleaf.edt", true, writeMemo},
    {"AddDayPastAReader", "ledgerleaf.edb", false,
     [](DiaryFixture& f) { return f.db.add_day(40100, "新的", Bytes(100, 1), "gif"); }},
    // Reads the companion file before it writes it: the write lock is taken over a read lock.
    {"SetPasswordPastAWriter", "ledgerleaf.edt", true,
     [](DiaryFixture& f) { return f.facility.set_password("pw").ok; }},
    {"ClearPastAReader", "ledgerleaf.edt", false, [](DiaryFixture& f) { return f.db.clear_all(); }},
};

void PrintTo(const LockCase& c, std::ostream* os) {
    *os << c.name;
}

class LockWaitTest : public ::testing::TestWithParam<LockCase> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(f.db.db_create());
        ASSERT_TRUE(f.db.db_open());
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(f.db.add_day(40000 + i, "第" + std::to_string(i) + "天", {}));
    }
    DiaryFixture f;
};

TEST_P(LockWaitTest, ShortLockIsWaitedOut) {
    const LockCase& c = GetParam();
    OtherProgram other(f.dir.file(c.file), c.writing, milliseconds(300));
    ASSERT_TRUE(other.ok());
    EXPECT_TRUE(c.change(f));
}

INSTANTIATE_TEST_SUITE_P(Locks, LockWaitTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LockWaitBoundTest, LockHeldLongerThanTheBoundFailsTheChangeAndKeepsThePair) {
    DiaryFixture f;
    ASSERT_TRUE(f.db.db_create());
    ASSERT_TRUE(f.db.db_open());
    ASSERT_TRUE(f.db.add_day(40000, "原来的", {}));
    {
        OtherProgram other(f.edt(), false, SqliteConnection::kLockWait + milliseconds(1000));
        ASSERT_TRUE(other.ok());
        ASSERT_TRUE(f.db.find_day(40000));
        EXPECT_FALSE(f.db.write_field(kFieldMemo, std::string("等不到的")));
    }
    EXPECT_EQ(f.db.read_memo(), "原来的");
    f.db.close_all();
    ASSERT_TRUE(f.db.db_open());
    ASSERT_TRUE(f.db.find_day(40000));
    EXPECT_EQ(f.db.read_memo(), "原来的");
    ASSERT_TRUE(f.db.write_field(kFieldMemo, std::string("锁放开以后")));
}

}  // namespace
}  // namespace ledgerleaf::test
