/*
 * Finds the files that belong with a table file, reads and checks the meta tables of the table and
 * its companion, and writes the password-protection meta. companionPath swaps the extension for
 * ".edt", journalPath appends "-journal", and superJournals lists directory entries named after
 * the table file followed by "-mj". readTableMeta gathers the key/value rows of main.meta into
 * TableMeta, and checkCompanionMeta then holds the companion's tag, version and pair id against
 * the table's. makeProtectionMeta seals a known check text under the key, keyMatches tries to open
 * it, and writeProtectionMeta replaces the four protection rows.
 */
#include "store/table_format.h"

#include <sqlite3.h>

#include <system_error>

#include "core/utf8_path.h"
#include "store/cipher_key.h"
#include "store/sqlite_connection.h"
#include "store/sqlite_statement.h"

namespace ledgerleaf {

namespace {

// A failure to read a file SQLite does not recognise, or whose pages are damaged.
StoreResult readFailure(const SqliteConnection& db) {
    // The low 8 bits of an extended SQLite result code are its primary code. For example,
    // SQLITE_CORRUPT_INDEX masks to SQLITE_CORRUPT.
    const int primary = db.lastCode() & 0xff;
    if (primary == SQLITE_NOTADB)
        return StoreResult::failure(open_error::kNotADatabase);
    if (primary == SQLITE_CORRUPT)
        return StoreResult::failure(open_error::kDamaged);
    if (primary == SQLITE_ERROR)  // no such table: a SQLite file of some other program
        return StoreResult::failure(open_error::kNotADatabase);
    return StoreResult::failure(std::string(open_error::kCannotOpen) + ": " + db.lastError());
}

// Only a value stored as an integer counts. Text or a real in that column makes the row be treated
// as absent.
bool fitsInt(const SqliteStatement& st, int column) {
    return st.columnType(column) == SQLITE_INTEGER;
}

}  // namespace

std::filesystem::path companionPath(const std::filesystem::path& tableFile) {
    std::filesystem::path out = tableFile;
    // "diary.tbl" becomes "diary.edt", and a name without an extension simply gains ".edt".
    out.replace_extension(".edt");
    return out;
}

std::filesystem::path journalPath(const std::filesystem::path& file) {
    std::filesystem::path out = file;
    // Appends to the file name without a separator: "diary.edt" becomes "diary.edt-journal".
    out += "-journal";
    return out;
}

bool journalLeft(const std::filesystem::path& tableFile) {
    std::error_code ec;
    // If exists fails it sets ec and returns false, so an unreadable path counts as having no
    // journal.
    return std::filesystem::exists(journalPath(tableFile), ec) ||
           std::filesystem::exists(journalPath(companionPath(tableFile)), ec);
}

std::vector<std::filesystem::path> superJournals(const std::filesystem::path& tableFile) {
    const std::string prefix = utf8FromPath(tableFile.filename()) + "-mj";
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    // If the directory cannot be opened, ec is set, the iterator starts at its end, and the list
    // comes back empty.
    for (const auto& entry : std::filesystem::directory_iterator(tableFile.parent_path(), ec))
        if (utf8FromPath(entry.path().filename()).rfind(prefix, 0) == 0)
            found.push_back(entry.path());
    return found;
}

StoreResult readTableMeta(SqliteConnection& db, TableMeta& out) {
    SqliteStatement st(db, "SELECT key, value FROM main.meta");
    if (!st.prepared())
        return readFailure(db);
    std::string tag;
    bool haveVersion = false;
    ProtectionMeta protection;
    int protectionRows = 0;
    // Unknown keys are ignored, and a repeated key keeps its last value. Each protection row is
    // still counted, so a duplicated salt row plus the other three gives 5 and is reported as
    // damaged.
    while (st.step()) {
        const std::string key = st.columnText(0);
        if (key == "format") {
            tag = st.columnText(1);
        } else if (key == "version" && fitsInt(st, 1)) {
            out.version = static_cast<int>(st.columnInt(1));
            haveVersion = true;
        } else if (key == "pair") {
            out.pairId = st.columnBlob(1);
        } else if (key == "salt") {
            protection.salt = st.columnBlob(1);
            ++protectionRows;
        } else if (key == "kdf_ops" && fitsInt(st, 1)) {
            protection.params.opsLimit = static_cast<std::uint64_t>(st.columnInt(1));
            ++protectionRows;
        } else if (key == "kdf_mem" && fitsInt(st, 1)) {
            protection.params.memLimit = static_cast<std::size_t>(st.columnInt(1));
            ++protectionRows;
        } else if (key == "key_check") {
            protection.keyCheck = st.columnBlob(1);
            ++protectionRows;
        }
    }
    if (st.failed())
        return readFailure(db);
    // A missing tag, a missing or non-integer version, or one below the first version marks a file
    // of some other kind.
    if (tag != table_format::kTableTag || !haveVersion || out.version < table_format::kFirstVersion)
        return StoreResult::failure(open_error::kNotADatabase);
    if (out.version > table_format::kVersion)
        return StoreResult::failure(open_error::kTooNew);
    // Protection needs all four rows or none. For example, a kdf_mem row holding text is not
    // counted, leaves 3, and the file is reported as damaged.
    if (protectionRows == 4) {
        if (protection.salt.size() != CipherKey::kSaltSize ||
            !CipherKey::paramsAcceptable(protection.params))
            return StoreResult::failure(open_error::kDamaged);
        out.protection = std::move(protection);
    } else if (protectionRows != 0) {
        return StoreResult::failure(open_error::kDamaged);
    }
    return StoreResult::success();
}

StoreResult checkCompanionMeta(SqliteConnection& db, const Bytes& pairId, int tableVersion) {
    SqliteStatement st(db,
                       std::string("SELECT key, value FROM ") + table_format::kCompanion + ".meta");
    if (!st.prepared())
        return readFailure(db);
    std::string tag;
    Bytes pair;
    int version = 0;
    // A missing or non-integer version row leaves version at 0.
    while (st.step()) {
        const std::string key = st.columnText(0);
        if (key == "format")
            tag = st.columnText(1);
        if (key == "pair")
            pair = st.columnBlob(1);
        if (key == "version" && fitsInt(st, 1))
            version = static_cast<int>(st.columnInt(1));
    }
    if (st.failed())
        return readFailure(db);
    if (tag != table_format::kCompanionTag || version < table_format::kFirstVersion)
        return StoreResult::failure(open_error::kNotADatabase);
    if (version > table_format::kVersion)
        return StoreResult::failure(open_error::kTooNew);
    // The tag and version are checked before the pair id, so a foreign file reports not-a-database
    // rather than a pair mismatch.
    if (pair != pairId)
        return StoreResult::failure(open_error::kPairMismatch);
    // Both files must carry the same version.
    if (version != tableVersion)
        return StoreResult::failure(open_error::kDamaged);
    return StoreResult::success();
}

ProtectionMeta makeProtectionMeta(const CipherKey& key, Bytes salt, const KdfParams& params) {
    ProtectionMeta meta;
    meta.salt = std::move(salt);
    meta.params = params;
    const std::string check = table_format::kKeyCheckText;
    meta.keyCheck = key.seal(reinterpret_cast<const std::uint8_t*>(check.data()), check.size(), 0,
                             table_format::kSealedKeyCheckField);
    return meta;
}

bool keyMatches(const CipherKey& key, const ProtectionMeta& meta) {
    const std::string check = table_format::kKeyCheckText;
    // The check is tried under kSealedKeyCheckField first and then under field 0, so a check
    // sealed either way is accepted.
    for (const int field : {table_format::kSealedKeyCheckField, 0}) {
        const auto plain = key.open(meta.keyCheck, 0, field);
        if (plain && std::string(plain->begin(), plain->end()) == check)
            return true;
    }
    return false;
}

bool writeProtectionMeta(SqliteConnection& db, const std::optional<ProtectionMeta>& meta) {
    // All four rows are deleted first so none survive from an earlier setting. With no meta the
    // table is left unprotected.
    if (!db.exec("DELETE FROM main.meta WHERE key IN ('salt','kdf_ops','kdf_mem','key_check')"))
        return false;
    if (!meta)
        return true;
    // One statement is reused; reset before each run, then both parameters are bound anew.
    SqliteStatement st(db, "INSERT INTO main.meta(key, value) VALUES (?1, ?2)");
    st.bindText(1, "salt");
    st.bindBlob(2, meta->salt);
    if (!st.run())
        return false;
    st.reset();
    st.bindText(1, "kdf_ops");
    // The limits are stored as SQLite's signed 64-bit integers.
    st.bindInt(2, static_cast<std::int64_t>(meta->params.opsLimit));
    if (!st.run())
        return false;
    st.reset();
    st.bindText(1, "kdf_mem");
    st.bindInt(2, static_cast<std::int64_t>(meta->params.memLimit));
    if (!st.run())
        return false;
    st.reset();
    st.bindText(1, "key_check");
    st.bindBlob(2, meta->keyCheck);
    return st.run();
}

}  // namespace ledgerleaf
