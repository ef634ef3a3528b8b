// Diaries written in the first format version (no record fingerprints, unkeyed BLAKE2b value
// fingerprints in an unprotected companion) open with their values, are converted once to the
// current version, and keep working. A conversion that fails leaves the pair as it was; damage
// in such a pair is reported as damage.
//
// The fixture pairs in fixtures/format1 were written by the build of commit 24a11a9, the last
// one of that format: three days (one of them empty), plain and protected with the password
// "旧密码" under the tests' cheap key derivation.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <tuple>

#include "crash_images.h"
#include "fault_vfs.h"
#include "store/table_format.h"
#include "store_fixture.h"

namespace ledgerleaf::test {
namespace {

namespace fs = std::filesystem;

using Row = std::tuple<double, std::string, Bytes, std::string>;

const char* const kOldPassword = "旧密码";

// The bytes of the fixture's pictures, as the old build wrote them.
Bytes pattern(std::size_t size, int seed) {
    Bytes out(size);
    for (std::size_t i = 0; i < size; ++i)
        out[i] = static_cast<std::uint8_t>((i * 31 + static_cast<std::size_t>(seed) * 7) & 0xff);
    return out;
}

std::vector<Row> fixtureRows() {
    return {{45000.0, "第一天：下雨。", pattern(300, 1), "png"},
            {45001.0, "", Bytes{}, ""},
            {45003.0, "第三天，去了图书馆。\n第二行", pattern(500, 3), "jpg"}};
}

fs::path fixtureDir(bool protectedPair) {
    return fs::path(LEDGERLEAF_STORE_FIXTURES) / "format1" /
           (protectedPair ? "protected" : "plain");
}

void copyFixture(bool protectedPair, const TempDir& into) {
    for (const char* file : {"ledgerleaf.edb", "ledgerleaf.edt"})
        fs::copy_file(fixtureDir(protectedPair) / file, into.file(file),
                      fs::copy_options::overwrite_existing);
}

// The format version a file's meta table says (read with a connection of its own, which also
// plays back a journal a failed commit may have left).
int versionOf(const fs::path& file) {
    sqlite3* db = nullptr;
    int version = -1;
    if (sqlite3_open_v2(utf8FromPath(file).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM meta NOT INDEXED WHERE key = 'version'", -1,
                               &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            version = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return version;
}

void runSql(const fs::path& file, const std::string& sql,
            const std::function<void(sqlite3_stmt*)>& bind = {}) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(utf8FromPath(file).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    if (bind)
        bind(st);
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE) << sqlite3_errmsg(db);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// Flips one byte in the middle of a stored blob.
void flipStoredByte(const fs::path& file, const std::string& table, const std::string& column,
                    const std::string& where) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(utf8FromPath(file).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db, ("SELECT " + column + " FROM " + table + " WHERE " + where).c_str(),
                           -1, &st, nullptr),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    ASSERT_EQ(sqlite3_column_type(st, 0), SQLITE_BLOB);
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(st, 0));
    Bytes bytes(data, data + sqlite3_column_bytes(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    ASSERT_GT(bytes.size(), 8u);
    bytes[bytes.size() / 2] ^= 0x40;
    runSql(
        file, "UPDATE " + table + " SET " + column + " = ?1 WHERE " + where, [&](sqlite3_stmt* s) {
            sqlite3_bind_blob(s, 1, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        });
}

// Changes rows of `table` behind the back of its primary-key index, as damage to the table's
// pages would: the table's declaration loses its key for the change (so the index is not kept
// current), and gets it back after. The index still holds the rows as they were.
void changeBehindIndex(const fs::path& file, const std::string& table,
                       const std::string& keylessSql, const std::string& change) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(utf8FromPath(file).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    std::string original;
    {
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_schema WHERE name = ?1", -1, &st,
                                     nullptr),
                  SQLITE_OK);
        sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        original = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    const auto setSql = [&](const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE sqlite_schema SET sql = ?1 WHERE name = ?2", -1,
                                     &st, nullptr),
                  SQLITE_OK);
        sqlite3_bind_text(st, 1, sql.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, table.c_str(), -1, SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(st), SQLITE_DONE) << sqlite3_errmsg(db);
        sqlite3_finalize(st);
    };
    setSql(keylessSql);
    sqlite3_close(db);
    // A new connection reads the keyless declaration.
    ASSERT_EQ(sqlite3_open_v2(utf8FromPath(file).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, change.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    ASSERT_EQ(sqlite3_changes(db), 1) << change;
    setSql(original);
    sqlite3_close(db);
}

const char* const kKeylessVals =
    "CREATE TABLE vals(number INTEGER NOT NULL, field INTEGER NOT NULL, data NOT NULL)";
const char* const kKeylessMeta = "CREATE TABLE meta(key TEXT, value)";

// The version row of a meta table is still in the table but gone from its index.
void hideVersionFromIndex(const fs::path& file) {
    runSql(file, "UPDATE meta SET key = 'xversion' WHERE key = 'version'");
    changeBehindIndex(file, "meta", kKeylessMeta,
                      "UPDATE meta SET key = 'version' WHERE key = 'xversion'");
}

std::vector<Row> readAll(MemoDatabase& db) {
    std::vector<Row> rows;
    db.for_each_record([&] {
        rows.emplace_back(db.read_date(), db.read_memo(), db.read_picture(), db.read_extension());
    });
    return rows;
}

StoreResult openDiary(MemoDatabase& db, bool protectedPair) {
    return protectedPair ? db.open(std::string(kOldPassword)) : db.open();
}

// The whole content of both files, to see that an open wrote nothing.
std::pair<std::string, std::string> filesOf(const TempDir& dir) {
    return {readFileBytes(dir.file("ledgerleaf.edb")), readFileBytes(dir.file("ledgerleaf.edt"))};
}

class FormatConversionTest : public ::testing::TestWithParam<bool> {};

TEST_P(FormatConversionTest, OldPairOpensWithItsValuesAndIsConvertedOnce) {
    const bool protectedPair = GetParam();
    TempDir dir;
    copyFixture(protectedPair, dir);
    ASSERT_EQ(versionOf(dir.file("ledgerleaf.edb")), 1);
    const auto original = filesOf(dir);

    {
        // The probes read the old pair as it is and change nothing.
        RecordFacility facility(dir.path(), cheapKdf());
        MemoDatabase db(facility, dir.path());
        EXPECT_EQ(facility.is_encrypted("ledgerleaf"), protectedPair);
        EXPECT_EQ(facility.check_password("ledgerleaf", protectedPair ? kOldPassword : "").ok,
                  true);
        EXPECT_FALSE(facility.check_password("ledgerleaf", "别的密码").ok);
        if (protectedPair) {
            // A wrong password converts nothing.
            EXPECT_EQ(db.open(std::string("别的密码")).error, open_error::kWrongPassword);
        }
        EXPECT_EQ(filesOf(dir), original);

        const StoreResult opened = openDiary(db, protectedPair);
        ASSERT_TRUE(opened.ok) << opened.error;
        EXPECT_EQ(readAll(db), fixtureRows());
        EXPECT_EQ(facility.is_encrypted("ledgerleaf"), protectedPair);
    }
    EXPECT_EQ(versionOf(dir.file("ledgerleaf.edb")), table_format::kVersion);
    EXPECT_EQ(versionOf(dir.file("ledgerleaf.edt")), table_format::kVersion);
    const auto converted = filesOf(dir);

    {
        // Reopened: the same values, and nothing is converted a second time.
        RecordFacility facility(dir.path(), cheapKdf());
        MemoDatabase db(facility, dir.path());
        const StoreResult opened = openDiary(db, protectedPair);
        ASSERT_TRUE(opened.ok) << opened.error;
        EXPECT_EQ(readAll(db), fixtureRows());
        db.close_all();
        EXPECT_EQ(filesOf(dir), converted) << "a converted pair was written again";
    }
    {
        // And it keeps working: a change and a new day survive the next open.
        RecordFacility facility(dir.path(), cheapKdf());
        MemoDatabase db(facility, dir.path());
        ASSERT_TRUE(openDiary(db, protectedPair).ok);
        ASSERT_TRUE(db.find_day(45003));
        ASSERT_TRUE(db.write_field(kFieldMemo, std::string("改过的第三天")));
        ASSERT_TRUE(db.add_day(45010, "新的一天", pattern(100, 9), "gif"));
    }
    {
        RecordFacility facility(dir.path(), cheapKdf());
        MemoDatabase db(facility, dir.path());
        ASSERT_TRUE(openDiary(db, protectedPair).ok);
        std::vector<Row> expected = fixtureRows();
        std::get<1>(expected[2]) = "改过的第三天";
        expected.emplace_back(45010.0, "新的一天", pattern(100, 9), "gif");
        EXPECT_EQ(readAll(db), expected);
    }
}

// Every write and sync of the conversion failing in turn: the open fails, and the pair is still
// of the first version and opens (and converts) with the original values afterwards.
TEST_P(FormatConversionTest, FailedConversionLeavesTheOldPair) {
    FaultVfs::install();
    const bool protectedPair = GetParam();
    bool completed = false;
    int failures = 0;
    for (int n = 1; n < 200 && !completed; ++n) {
        TempDir dir;
        copyFixture(protectedPair, dir);
        {
            RecordFacility facility(dir.path(), cheapKdf());
            MemoDatabase db(facility, dir.path());
            FaultVfs::arm(n);
            const StoreResult opened = openDiary(db, protectedPair);
            FaultVfs::disarm();
            completed = opened.ok && !FaultVfs::fired();
            if (!opened.ok) {
                ++failures;
                EXPECT_TRUE(FaultVfs::fired()) << "failed without a fault, n=" << n;
                EXPECT_FALSE(facility.has_current()) << "n=" << n;
            } else {
                EXPECT_EQ(readAll(db), fixtureRows()) << "n=" << n;
            }
        }
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            const std::string name = utf8FromPath(entry.path().filename());
            EXPECT_TRUE(name == "ledgerleaf.edb" || name == "ledgerleaf.edt")
                << "left behind: " << name << ", n=" << n;
        }
        if (!completed) {
            EXPECT_EQ(versionOf(dir.file("ledgerleaf.edb")), 1) << "n=" << n;
            EXPECT_EQ(versionOf(dir.file("ledgerleaf.edt")), 1) << "n=" << n;
        }
        RecordFacility facility(dir.path(), cheapKdf());
        MemoDatabase db(facility, dir.path());
        EXPECT_EQ(facility.is_encrypted("ledgerleaf"), protectedPair) << "n=" << n;
        const StoreResult reopened = openDiary(db, protectedPair);
        ASSERT_TRUE(reopened.ok) << reopened.error << ", n=" << n;
        EXPECT_EQ(readAll(db), fixtureRows()) << "n=" << n;
        db.close_all();
        EXPECT_EQ(versionOf(dir.file("ledgerleaf.edb")), table_format::kVersion) << "n=" << n;
        if (HasFailure())
            return;
    }
    EXPECT_TRUE(completed) << "the conversion never completed";
    EXPECT_GT(failures, 0) << "no fault ever hit the conversion";
}

// A kill at any sync of the conversion: the next start still asks a protected diary for its
// password, and the pair opens with the original values, converted by that open if the crash
// came before the commit.
TEST_P(FormatConversionTest, CrashDuringConversionLeavesAnOpenablePair) {
    FaultVfs::install();  // before the first connection, which keeps the VFS it was opened with
    const bool protectedPair = GetParam();
    TempDir dir;
    copyFixture(protectedPair, dir);
    const auto images = imagesAtEverySync(dir.path(), [&] {
        RecordFacility facility(dir.path(), cheapKdf());
        MemoDatabase db(facility, dir.path());
        EXPECT_TRUE(openDiary(db, protectedPair).ok);
    });
    ASSERT_GT(images.size(), 2u);

    int withJournal = 0;
    for (std::size_t k = 0; k < images.size(); ++k) {
        SCOPED_TRACE("image " + std::to_string(k) + " of " + std::to_string(images.size()));
        restoreImage(dir.path(), images[k]);
        withJournal += holdsHotJournal(images[k]);
        RecordFacility facility(dir.path(), cheapKdf());
        MemoDatabase db(facility, dir.path());
        EXPECT_EQ(facility.is_encrypted("ledgerleaf"), protectedPair);
        EXPECT_TRUE(facility.check_password("ledgerleaf", protectedPair ? kOldPassword : "").ok);
        const StoreResult opened = openDiary(db, protectedPair);
        ASSERT_TRUE(opened.ok) << opened.error;
        EXPECT_EQ(readAll(db), fixtureRows());
        db.close_all();
        EXPECT_EQ(versionOf(dir.file("ledgerleaf.edb")), table_format::kVersion);
        EXPECT_EQ(versionOf(dir.file("ledgerleaf.edt")), table_format::kVersion);
        EXPECT_FALSE(holdsHotJournal(imageOf(dir.path()))) << "a journal was not played back";
        if (HasFailure())
            return;
    }
    EXPECT_GT(withJournal, 0) << "no sync point left a hot journal; the test proves little";
}

INSTANTIATE_TEST_SUITE_P(Pairs, FormatConversionTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Protected" : "Plain"; });

// A value changed in an old pair is damage: the open says so and converts nothing.
struct OldDamage {
    const char* name;
    bool protectedPair;
    std::function<void(const TempDir&)> spoil;
};

const OldDamage kOldDamage[] = {
    {"PlainMemoText", false,
     [](const TempDir& d) {
         runSql(d.file("ledgerleaf.edt"),
                "UPDATE vals SET data = '第一天：下雪。' WHERE number = 1 AND field = 2");
     }},
    {"PlainMemoInvalidUtf8", false,
     [](const TempDir& d) {
         runSql(d.file("ledgerleaf.edt"),
                "UPDATE vals SET data = CAST(X'E7AC' AS TEXT) WHERE number = 3 AND field = 2");
     }},
    {"PlainPictureByte", false,
     [](const TempDir& d) {
         flipStoredByte(d.file("ledgerleaf.edt"), "vals", "data", "number = 1 AND field = 3");
     }},
    {"PlainFingerprint", false,
     [](const TempDir& d) {
         flipStoredByte(d.file("ledgerleaf.edt"), "digests", "digest", "number = 3 AND field = 2");
     }},
    {"ProtectedMemoByte", true,
     [](const TempDir& d) {
         flipStoredByte(d.file("ledgerleaf.edt"), "vals", "data", "number = 3 AND field = 2");
     }},
    {"ProtectedPictureByte", true,
     [](const TempDir& d) {
         flipStoredByte(d.file("ledgerleaf.edt"), "vals", "data", "number = 1 AND field = 3");
     }},
    {"ProtectedDateByte", true,
     [](const TempDir& d) {
         flipStoredByte(d.file("ledgerleaf.edb"), "records", "f1", "number = 2");
     }},
    // Damaged companion tables whose index is intact: the index matches every value to its
    // fingerprint, the rows of the table itself say something else.
    {"PlainValueRowOfNoField", false,
     [](const TempDir& d) {
         changeBehindIndex(d.file("ledgerleaf.edt"), "vals", kKeylessVals,
                           "UPDATE vals SET field = 0 WHERE number = 1 AND field = 2");
     }},
    {"ProtectedValueRowOfNoField", true,
     [](const TempDir& d) {
         changeBehindIndex(d.file("ledgerleaf.edt"), "vals", kKeylessVals,
                           "UPDATE vals SET field = -7 WHERE number = 3 AND field = 3");
     }},
    {"PlainValueRowPastTheLastField", false,
     [](const TempDir& d) {
         changeBehindIndex(d.file("ledgerleaf.edt"), "vals", kKeylessVals,
                           "UPDATE vals SET field = 5 WHERE number = 3 AND field = 3");
     }},
    {"PlainValueRowInTheDateField", false,
     [](const TempDir& d) {
         changeBehindIndex(d.file("ledgerleaf.edt"), "vals", kKeylessVals,
                           "UPDATE vals SET field = 1 WHERE number = 1 AND field = 2");
     }},
    {"PlainValueRowOfNoRecord", false,
     [](const TempDir& d) {
         changeBehindIndex(d.file("ledgerleaf.edt"), "vals", kKeylessVals,
                           "UPDATE vals SET number = 99 WHERE number = 3 AND field = 2");
     }},
    {"ProtectedValueRowOfRecordZero", true,
     [](const TempDir& d) {
         changeBehindIndex(d.file("ledgerleaf.edt"), "vals", kKeylessVals,
                           "UPDATE vals SET number = 0 WHERE number = 1 AND field = 3");
     }},
    {"PlainValueRowTwice", false,
     [](const TempDir& d) {
         changeBehindIndex(d.file("ledgerleaf.edt"), "vals", kKeylessVals,
                           "UPDATE vals SET number = 1 WHERE number = 3 AND field = 3");
     }},
    {"PlainValueRowNotANumber", false,
     [](const TempDir& d) {
         changeBehindIndex(d.file("ledgerleaf.edt"), "vals", kKeylessVals,
                           "UPDATE vals SET field = 2.5 WHERE number = 1 AND field = 2");
     }},
    {"PlainValueRowGone", false,
     [](const TempDir& d) {
         changeBehindIndex(d.file("ledgerleaf.edt"), "vals", kKeylessVals,
                           "DELETE FROM vals WHERE number = 3 AND field = 2");
     }},
    {"ProtectedValueRowGone", true,
     [](const TempDir& d) {
         changeBehindIndex(d.file("ledgerleaf.edt"), "vals", kKeylessVals,
                           "DELETE FROM vals WHERE number = 1 AND field = 3");
     }},
    // A version row that the meta table's index lacks would be left unconverted in one file.
    {"PlainTableVersionOutsideTheIndex", false,
     [](const TempDir& d) { hideVersionFromIndex(d.file("ledgerleaf.edb")); }},
    {"ProtectedTableVersionOutsideTheIndex", true,
     [](const TempDir& d) { hideVersionFromIndex(d.file("ledgerleaf.edb")); }},
    {"PlainCompanionVersionOutsideTheIndex", false,
     [](const TempDir& d) { hideVersionFromIndex(d.file("ledgerleaf.edt")); }},
};

class OldDamageTest : public ::testing::TestWithParam<OldDamage> {};

TEST_P(OldDamageTest, IsReportedAsDamageAndNothingIsConverted) {
    TempDir dir;
    copyFixture(GetParam().protectedPair, dir);
    GetParam().spoil(dir);
    const auto spoiled = filesOf(dir);

    RecordFacility facility(dir.path(), cheapKdf());
    MemoDatabase db(facility, dir.path());
    EXPECT_EQ(openDiary(db, GetParam().protectedPair).error, open_error::kDamaged);
    EXPECT_FALSE(facility.has_current());
    EXPECT_EQ(filesOf(dir), spoiled);
    EXPECT_EQ(versionOf(dir.file("ledgerleaf.edb")), 1);
    EXPECT_EQ(versionOf(dir.file("ledgerleaf.edt")), 1);
    // Nothing was added beside the pair or taken from it, and a second open says the same.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        names.push_back(utf8FromPath(entry.path().filename()));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"ledgerleaf.edb", "ledgerleaf.edt"}));
    EXPECT_EQ(openDiary(db, GetParam().protectedPair).error, open_error::kDamaged);
    EXPECT_EQ(filesOf(dir), spoiled);
}

INSTANTIATE_TEST_SUITE_P(Values, OldDamageTest, ::testing::ValuesIn(kOldDamage),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ledgerleaf::test
