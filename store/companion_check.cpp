#include "store/companion_check.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <span>
#include <thread>
#include <utility>

#include "store/cipher_key.h"
#include "store/pair_schema.h"
#include "store/pair_stamp.h"
#include "store/sqlite_connection.h"
#include "store/sqlite_statement.h"
#include "store/table_format.h"

namespace ledgerleaf {

namespace {

// Values read per read transaction: a picture can be a few megabytes, so few at a time.
constexpr int kValuesPerBatch = 32;
// How long a read waits for a lock held by a writer, in steps that look at the stop request.
constexpr int kBusyMilliseconds = 3000;
constexpr int kBusyStepMilliseconds = 10;

using Kind = CompanionCheckResult::Kind;

// SQLite's busy handler: waits a step while a writer holds the pair, unless asked to stop.
int waitUnlessStopped(void* stop, int attempts) {
    if (static_cast<const std::stop_token*>(stop)->stop_requested() ||
        attempts * kBusyStepMilliseconds >= kBusyMilliseconds)
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(kBusyStepMilliseconds));
    return 1;
}

bool isDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Whether `key` is the key of the table as it stands now (nothing for an unprotected table).
// A table whose protection changed since the key was taken is not the one to check.
bool keyStillFits(SqliteConnection& db, const CipherKey* key, bool& ok) {
    TableMeta meta;
    ok = static_cast<bool>(readTableMeta(db, meta));
    if (!ok)
        return false;
    if (!meta.protection)
        return key == nullptr;
    return key && keyMatches(*key, *meta.protection);
}

bool digestFits(std::span<const std::uint8_t> stored, const ValueDigest& digest) {
    return stored.size() == digest.size() &&
           std::equal(digest.begin(), digest.end(), stored.begin());
}

}  // namespace

CompanionCheckResult checkCompanionValues(const std::filesystem::path& tableFile,
                                          const CipherKey* key, std::stop_token stop) {
    CompanionCheckResult result;
    auto fail = [&](SqliteConnection& db) {
        result.kind = stop.stop_requested()     ? Kind::Stopped
                      : isDamage(db.lastCode()) ? Kind::Damaged
                                                : Kind::Failed;
        result.error = db.lastError();
        return result;
    };
    SqliteConnection db;
    if (!db.open(tableFile, SqliteConnection::Mode::ReadOnly))
        return fail(db);
    sqlite3_busy_handler(db.handle(), waitUnlessStopped, &stop);
    if (!db.attach(companionPath(tableFile), table_format::kCompanion))
        return fail(db);
    // Something planted in either file since the pair was opened is damage too: backups would
    // copy it along.
    for (const auto& [schema, file] :
         {std::pair{"main", pair_schema::File::Table},
          std::pair{table_format::kCompanion, pair_schema::File::Companion}}) {
        const SchemaVerdict verdict = judgePairSchema(db, schema, file);
        if (verdict == SchemaVerdict::Unreadable)
            return fail(db);
        if (verdict == SchemaVerdict::Foreign) {
            result.kind = Kind::Damaged;
            result.error = "数据库文件中有本程序以外的内容";
            return result;
        }
    }

    bool ok = false;
    std::int64_t lastNumber = 0;
    std::int64_t lastField = 0;
    Bytes plain;
    for (;;) {
        if (stop.stop_requested()) {
            CipherKey::wipe(plain);
            result.kind = Kind::Stopped;
            return result;
        }
        // One read transaction: the protection and the values with their fingerprints as one
        // committed state.
        if (!db.exec("BEGIN"))
            return fail(db);
        const bool fits = keyStillFits(db, key, ok);
        if (!ok) {
            const CompanionCheckResult r = fail(db);
            db.exec("ROLLBACK");
            return r;
        }
        if (!fits) {
            db.exec("ROLLBACK");
            result.kind = Kind::Stopped;
            return result;
        }
        int inBatch = 0;
        bool damaged = false;
        // First the record set and the field list as a whole: a deleted record or value, or
        // changed fields, leave nothing behind for the value checks below to find.
        if (lastNumber == 0 && lastField == 0) {
            const SealCheck seal = checkPairSeal(db, key);
            if (seal == SealCheck::Failed) {
                const CompanionCheckResult r = fail(db);
                db.exec("ROLLBACK");
                return r;
            }
            damaged = seal == SealCheck::Damaged;
        }
        if (!damaged) {
            SqliteStatement st(
                db,
                "SELECT v.number, v.field, v.data, d.digest FROM edt.vals v"
                " LEFT JOIN edt.digests d ON d.number = v.number AND d.field = v.field"
                " WHERE (v.number, v.field) > (?1, ?2) ORDER BY v.number, v.field"
                " LIMIT ?3");
            st.bindInt(1, lastNumber);
            st.bindInt(2, lastField);
            st.bindInt(3, kValuesPerBatch);
            while (!damaged && st.step()) {
                ++inBatch;
                lastNumber = st.columnInt(0);
                lastField = st.columnInt(1);
                const auto data = st.columnBlobView(2);
                const auto stored = st.columnBlobView(3);
                if (key) {
                    damaged =
                        !key->open(data.data(), data.size(), lastNumber,
                                   static_cast<int>(lastField), plain) ||
                        !digestFits(stored, key->digest(plain.data(), plain.size(), lastNumber,
                                                        static_cast<int>(lastField)));
                } else {
                    damaged = !digestFits(stored, plainDigest(data.data(), data.size()));
                }
                ++result.checked;
            }
            if (st.failed()) {
                CipherKey::wipe(plain);
                const CompanionCheckResult r = fail(db);
                db.exec("ROLLBACK");
                return r;
            }
        }
        db.exec("COMMIT");
        if (damaged) {
            CipherKey::wipe(plain);
            result.kind = Kind::Damaged;
            return result;
        }
        if (inBatch < kValuesPerBatch)
            break;
    }
    CipherKey::wipe(plain);
    return result;
}

}  // namespace ledgerleaf
