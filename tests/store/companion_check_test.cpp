#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <optional>
#include <ostream>
#include <stop_token>

#include "core/date_time.h"
#include "store/cipher_key.h"
#include "store/companion_check.h"
#include "store_fixture.h"

namespace ledgerleaf::test {
namespace {

namespace fs = std::filesystem;
using Kind = CompanionCheckResult::Kind;

// Changes the file behind the open diary's back. In the diary's own journal mode: on Windows the
// diary's connection keeps the emptied journal open, so a connection that deletes its journal
// after the commit (SQLite's default) fails with a disk I/O error.
void runSql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(utf8FromPath(file).c_str(), &db), SQLITE_OK);
    const std::string truncating = "PRAGMA journal_mode=TRUNCATE;" + sql;
    EXPECT_EQ(sqlite3_exec(db, truncating.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// A diary of 50 days with memos, every fifth with a picture, open and current; protected when
// a password is given. More values than one read transaction of the check takes.
struct CheckedDiary : DiaryFixture {
    explicit CheckedDiary(const std::optional<std::string>& password) {
        EXPECT_TRUE(db.db_create());
        EXPECT_TRUE(db.db_open());
        for (int i = 0; i < 50; ++i) {
            const Bytes picture =
                i % 5 == 0 ? Bytes(3000 + i, static_cast<std::uint8_t>(i)) : Bytes();
            EXPECT_TRUE(db.add_day(40000 + i, "第" + std::to_string(i) + "天的备忘", picture,
                                   picture.empty() ? "" : "jpg"));
        }
        if (password) {
            EXPECT_TRUE(facility.set_password(*password));
        }
    }
    CompanionCheckResult check(std::stop_token stop = {}) {
        const auto key = facility.current_key_copy();
        return checkCompanionValues(facility.current_path(), key.get(), stop);
    }
};

struct CheckCase {
    const char* name;
    std::optional<std::string> password;
};

// Named in messages (the bytes gtest would print hold pointers).
void PrintTo(const CheckCase& c, std::ostream* out) {
    *out << c.name;
}

class CompanionCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CompanionCheckTest, ASoundPairPassesAndOneAlteredValueOrFingerprintIsDamage) {
    CheckedDiary diary(GetParam().password);
    const CompanionCheckResult sound = diary.check();
    EXPECT_EQ(sound.kind, Kind::Sound) << sound.error;
    EXPECT_EQ(sound.checked, 60);  // 50 memos and 10 pictures

    // The fingerprint of one memo late in the table (past the first read transactions).
    runSql(diary.edt(), "UPDATE digests SET digest = zeroblob(32) WHERE number = 47 AND field = 2");
    EXPECT_EQ(diary.check().kind, Kind::Damaged);
}

TEST_P(CompanionCheckTest, AnAlteredPictureIsDamage) {
    CheckedDiary diary(GetParam().password);
    // One byte of a picture changed, its fingerprint left as it was.
    runSql(diary.edt(),
           "UPDATE vals SET data = CAST(zeroblob(1) || substr(data, 2) AS BLOB)"
           " WHERE number = 26 AND field = 3");
    EXPECT_EQ(diary.check().kind, Kind::Damaged);
}

TEST_P(CompanionCheckTest, AValueWithoutFingerprintIsDamage) {
    CheckedDiary diary(GetParam().password);
    runSql(diary.edt(), "DELETE FROM digests WHERE number = 3 AND field = 2");
    EXPECT_EQ(diary.check().kind, Kind::Damaged);
}

// Changes that leave no value to find wrong: the seal over the record set and the field list
// shows them.
TEST_P(CompanionCheckTest, ADeletedDayDeletedValueRowsOrSwappedFieldsAreDamage) {
    const std::pair<const char*, std::function<void(CheckedDiary&)>> changes[] = {
        {"deleted day",
         [](CheckedDiary& d) {
             runSql(d.edb(), "DELETE FROM records WHERE number = 50");
             runSql(d.edt(),
                    "DELETE FROM vals WHERE number = 50; DELETE FROM digests WHERE "
                    "number = 50");
         }},
        {"deleted value rows",
         [](CheckedDiary& d) {
             runSql(d.edt(),
                    "DELETE FROM vals WHERE number = 20 AND field = 2; DELETE FROM "
                    "digests WHERE number = 20 AND field = 2");
         }},
        {"swapped fields",
         [](CheckedDiary& d) {
             runSql(d.edb(),
                    "UPDATE fields SET name = CASE position WHEN 2 THEN '图片' ELSE "
                    "'备忘' END WHERE position IN (2, 3)");
         }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        CheckedDiary diary(GetParam().password);
        change(diary);
        EXPECT_EQ(diary.check().kind, Kind::Damaged);
    }
}

TEST_P(CompanionCheckTest, StopsWhenAskedOrWhenTheProtectionChanged) {
    CheckedDiary diary(GetParam().password);
    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(diary.check(stop.get_token()).kind, Kind::Stopped);

    // The key was taken before the password changed: nothing is taken for damage.
    const auto key = diary.facility.current_key_copy();
    ASSERT_TRUE(diary.facility.set_password(GetParam().password ? "另一个密码" : "新密码"));
    EXPECT_EQ(checkCompanionValues(diary.facility.current_path(), key.get()).kind, Kind::Stopped);
}

INSTANTIATE_TEST_SUITE_P(Pairs, CompanionCheckTest,
                         ::testing::Values(CheckCase{"Plain", std::nullopt},
                                           CheckCase{"Protected", "日记密码"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ledgerleaf::test
