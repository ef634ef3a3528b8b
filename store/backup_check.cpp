/*
 * Decides whether a closed table file and its companion may replace the diary, in stages that each
 * stop at the first failure: both file headers, the table's probe, SQLite's quick check of both,
 * the password against the probed metadata, a full open of the table, then every companion value
 * checked with a key copied from that open.
 */
#include "store/backup_check.h"

#include <memory>

#include "store/backup_folder.h"
#include "store/cipher_key.h"
#include "store/companion_check.h"
#include "store/sqlite_connection.h"
#include "store/sqlite_statement.h"
#include "store/stored_table.h"
#include "store/table_format.h"

namespace ledgerleaf {

namespace fs = std::filesystem;

namespace {

PairCheck damaged(std::string detail, bool isProtected = false) {
    return PairCheck{PairCheck::Kind::Damaged, isProtected, std::move(detail)};
}

// SQLite's quick check of both files: every page reachable, every b-tree in order.
std::optional<std::string> quickCheckFails(const fs::path& tableFile) {
    // One read-only connection checks both files, the companion attached under the schema name
    // table_format::kCompanion that the loop names beside main.
    SqliteConnection db;
    if (!db.open(tableFile, SqliteConnection::Mode::ReadOnly) ||
        !db.attach(companionPath(tableFile), table_format::kCompanion))
        return db.lastError();
    for (const std::string schema : {"main", table_format::kCompanion}) {
        SqliteStatement check(db, "PRAGMA " + schema + ".quick_check");
        // No statement or no row gives the connection's last error, or "quick_check" when that is
        // empty, so the detail is never empty.
        if (!check.prepared() || !check.step())
            return db.lastError().empty() ? std::string("quick_check") : db.lastError();
        // quick_check answers with the single row "ok" when sound; otherwise its first complaint
        // becomes the detail.
        const std::string first = check.columnText(0);
        if (first != "ok")
            return first;
    }
    return std::nullopt;
}

}  // namespace

PairCheck checkPairWhole(const fs::path& tableFile, const std::optional<std::string>& password,
                         std::stop_token stop) {
    if (!looksLikeWholeDatabaseFile(tableFile) ||
        !looksLikeWholeDatabaseFile(companionPath(tableFile)))
        return damaged("文件不完整");
    TableMeta meta;
    if (const StoreResult probed = StoredTable::probe(tableFile, meta); !probed)
        return damaged(probed.error);
    const bool isProtected = meta.protection.has_value();
    // The quick check needs no password, so a damaged protected pair is Damaged before any
    // password is asked for.
    if (const auto failure = quickCheckFails(tableFile))
        return damaged(*failure, isProtected);
    if (isProtected && !password)
        return PairCheck{PairCheck::Kind::NeedsPassword, true, {}};
    if (isProtected && !StoredTable::passwordFits(meta, *password))
        return PairCheck{PairCheck::Kind::WrongPassword, true, {}};

    // The table lives only in the inner scope; just the key copy outlives it into the companion
    // check.
    std::unique_ptr<CipherKey> key;
    {
        std::unique_ptr<StoredTable> table;
        const StoreResult opened =
            StoredTable::open(tableFile, isProtected ? password : std::nullopt, table);
        // A password that passed passwordFits can still be refused by the open; that refusal stays
        // WrongPassword, anything else is Damaged.
        if (!opened)
            return opened.error == open_error::kWrongPassword
                       ? PairCheck{PairCheck::Kind::WrongPassword, isProtected, {}}
                       : damaged(opened.error, isProtected);
        key = table->keyCopy();
    }
    const CompanionCheckResult values = checkCompanionValues(tableFile, key.get(), stop);
    switch (values.kind) {
        case CompanionCheckResult::Kind::Sound:
            return PairCheck{PairCheck::Kind::Sound, isProtected, {}};
        case CompanionCheckResult::Kind::Damaged:
            return damaged("备忘或图片与保存时的内容不符", isProtected);
        case CompanionCheckResult::Kind::Stopped:
            return damaged("已取消", isProtected);
        case CompanionCheckResult::Kind::Failed:
            return damaged(values.error, isProtected);
    }
    // Reached only for a kind outside the cases above, taken as Damaged with no detail.
    return damaged({}, isProtected);
}

}  // namespace ledgerleaf
