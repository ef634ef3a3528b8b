// Hostile pairs: records, value rows or the field list changed behind the program's back are
// damage at open, for a protected pair even when the changer renews every unkeyed fingerprint.
// A pair of the version before the seal opens and gets it; a sealed protected pair dressed up as
// that older version does not.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

#include "store/cipher_key.h"
#include "store/pair_stamp.h"
#include "store/table_format.h"
#include "store_fixture.h"

namespace ledgerleaf::test {
namespace {

namespace fs = std::filesystem;

const std::string kPassword = "日记密码";

void runSql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(utf8FromPath(file).c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
}

std::string quoted(const fs::path& file) {
    std::string out = "'";
    for (const char c : utf8FromPath(file))
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// Three days, each with a memo, day 2 with a picture.
void fill(DiaryFixture& f, bool protectedDiary) {
    ASSERT_TRUE(f.db.db_create());
    ASSERT_TRUE(f.db.db_open());
    if (protectedDiary) {
        ASSERT_TRUE(f.facility.set_password(kPassword));
    }
    ASSERT_TRUE(f.db.add_day(40000, "第一天", {}));
    ASSERT_TRUE(f.db.add_day(40001, "第二天", Bytes(500, 7), "jpg"));
    ASSERT_TRUE(f.db.add_day(40002, "第三天", {}));
    f.db.close_all();
}

std::optional<std::string> passwordOf(bool protectedDiary) {
    return protectedDiary ? std::optional(kPassword) : std::nullopt;
}

struct HostileCase {
    const char* name;
    bool protectedDiary;
    std::function<void(DiaryFixture&)> spoil;
    // The open's failure, or nothing when the change cannot be told from the files alone.
    std::optional<std::string> error;
};

void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.name;
}

void deleteLastDay(DiaryFixture& f) {
    runSql(f.edb(), "DELETE FROM records WHERE number = 3");
    runSql(f.edt(), "DELETE FROM vals WHERE number = 3; DELETE FROM digests WHERE number = 3");
}

void deleteValueRows(DiaryFixture& f) {
    runSql(f.edt(),
           "DELETE FROM vals WHERE number = 2 AND field = 2;"
           "DELETE FROM digests WHERE number = 2 AND field = 2");
}

void swapFields(DiaryFixture& f) {
    runSql(f.edb(),
           "UPDATE fields SET name = CASE position WHEN 2 THEN '图片' ELSE '备忘' END,"
           " type = (SELECT type FROM fields g WHERE g.position = 5 - fields.position)"
           " WHERE position IN (2, 3)");
}

// Day 2's memo as it was before the last keystroke, rows and fingerprint together, brought
// back from a copy of the companion taken then.
void bringBackOldValue(DiaryFixture& f, bool protectedDiary) {
    const fs::path old = f.dir.file("old.edt");
    fs::copy_file(f.edt(), old);
    ASSERT_TRUE(f.db.db_open(passwordOf(protectedDiary)));
    f.db.go_to_record(2);
    ASSERT_TRUE(f.db.write_field(kFieldMemo, std::string("第二天，后来改过")));
    f.db.close_all();
    runSql(f.edt(), "ATTACH " + quoted(old) +
                        " AS o;"
                        "UPDATE vals SET data = (SELECT data FROM o.vals WHERE number = 2 AND "
                        "field = 2) WHERE number = 2 AND field = 2;"
                        "UPDATE digests SET digest = (SELECT digest FROM o.digests WHERE number = "
                        "2 AND field = 2) WHERE number = 2 AND field = 2");
    fs::remove(old);
}

// The pair given the look of the version before the seal: no generation, no seal, version 2.
void dressAsOlderVersion(DiaryFixture& f) {
    runSql(f.edb(),
           "DELETE FROM meta WHERE key = 'generation'; UPDATE meta SET value = 2 WHERE key = "
           "'version'");
    runSql(f.edt(),
           "DELETE FROM meta WHERE key IN ('generation', 'seal'); UPDATE meta SET value = 2 "
           "WHERE key = 'version'");
}

std::vector<HostileCase> hostileCases() {
    std::vector<HostileCase> cases;
    for (const bool locked : {false, true}) {
        const std::string kind = locked ? "Protected" : "Plain";
        auto named = [&](const char* what) {
            static std::vector<std::string> names;  // the case names live as long as the test
            names.push_back(what + kind);
            return names.back().c_str();
        };
        cases.push_back({named("DeletedLastDay"), locked, deleteLastDay, open_error::kDamaged});
        cases.push_back({named("DeletedValueRows"), locked, deleteValueRows, open_error::kDamaged});
        cases.push_back({named("SwappedFields"), locked, swapFields, open_error::kDamaged});
        cases.push_back({named("OldValueBroughtBack"), locked,
                         [locked](DiaryFixture& f) { bringBackOldValue(f, locked); },
                         open_error::kDamaged});
    }
    // A protected pair's key check says it was sealed; an unprotected pair has nothing that
    // could say so without a key, and opens as the older version it claims to be.
    cases.push_back(
        {"DressedAsOlderVersionProtected", true, dressAsOlderVersion, open_error::kDamaged});
    cases.push_back({"DressedAsOlderVersionPlain", false, dressAsOlderVersion, std::nullopt});
    return cases;
}

class PairSealTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(PairSealTest, AChangedRecordSetOrFieldListIsDamage) {
    const HostileCase& c = GetParam();
    DiaryFixture f;
    fill(f, c.protectedDiary);
    c.spoil(f);
    const StoreResult r = f.db.open(passwordOf(c.protectedDiary));
    if (c.error) {
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, *c.error);
    } else {
        EXPECT_TRUE(r) << r.error;
    }
    EXPECT_TRUE(fs::exists(f.edb()));
    EXPECT_TRUE(fs::exists(f.edt()));
}

INSTANTIATE_TEST_SUITE_P(Hostile, PairSealTest, ::testing::ValuesIn(hostileCases()),
                         [](const auto& info) { return std::string(info.param.name); });

std::optional<Bytes> metaBlob(const fs::path& file, const char* key) {
    sqlite3* db = nullptr;
    sqlite3_open(utf8FromPath(file).c_str(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM meta WHERE key = ?1", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, key, -1, SQLITE_TRANSIENT);
    std::optional<Bytes> out;
    if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) == SQLITE_BLOB) {
        const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(st, 0));
        out = Bytes(data, data + sqlite3_column_bytes(st, 0));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

std::int64_t metaInt(const fs::path& file, const char* key) {
    sqlite3* db = nullptr;
    sqlite3_open(utf8FromPath(file).c_str(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM meta WHERE key = ?1", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, key, -1, SQLITE_TRANSIENT);
    const std::int64_t value = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return value;
}

// A pair as the program before the seal wrote it: the older version, and for a protected one
// the key check sealed under field 0.
void makeOlderVersion(DiaryFixture& f, bool protectedDiary) {
    dressAsOlderVersion(f);
    if (!protectedDiary)
        return;
    const Bytes salt = *metaBlob(f.edb(), "salt");
    const KdfParams params{static_cast<std::uint64_t>(metaInt(f.edb(), "kdf_ops")),
                           static_cast<std::size_t>(metaInt(f.edb(), "kdf_mem"))};
    const auto key = CipherKey::derive(kPassword, salt, params);
    ASSERT_TRUE(key);
    const std::string check = table_format::kKeyCheckText;
    const Bytes sealed = key->seal(Bytes(check.begin(), check.end()), 0, 0);
    sqlite3* db = nullptr;
    sqlite3_open(utf8FromPath(f.edb()).c_str(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "UPDATE meta SET value = ?1 WHERE key = 'key_check'", -1, &st, nullptr);
    sqlite3_bind_blob(st, 1, sealed.data(), static_cast<int>(sealed.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

class OlderVersionTest : public ::testing::TestWithParam<bool> {};

TEST_P(OlderVersionTest, APairWithoutTheStampOpensAndGetsIt) {
    const bool locked = GetParam();
    DiaryFixture f;
    fill(f, locked);
    makeOlderVersion(f, locked);
    ASSERT_EQ(metaInt(f.edb(), "version"), 2);

    const StoreResult r = f.db.open(passwordOf(locked));
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(f.db.record_count(), 3);
    f.db.go_to_record(2);
    EXPECT_EQ(f.db.read_memo(), "第二天");
    f.db.close_all();
    for (const fs::path& file : {f.edb(), f.edt()})
        EXPECT_EQ(metaInt(file, "version"), table_format::kVersion);
    const auto generation = metaBlob(f.edb(), pair_stamp::kGenerationKey);
    ASSERT_TRUE(generation);
    EXPECT_EQ(metaBlob(f.edt(), pair_stamp::kGenerationKey), generation);
    EXPECT_TRUE(metaBlob(f.edt(), pair_stamp::kSealKey));

    // Stamped now: it opens again, and deleting a day is seen from here on.
    ASSERT_TRUE(f.db.open(passwordOf(locked)));
    f.db.close_all();
    deleteLastDay(f);
    EXPECT_EQ(f.db.open(passwordOf(locked)).error, open_error::kDamaged);
}

INSTANTIATE_TEST_SUITE_P(Pairs, OlderVersionTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Protected" : "Plain"; });

}  // namespace
}  // namespace ledgerleaf::test
