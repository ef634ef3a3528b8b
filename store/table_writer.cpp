/*
 * Builds a brand-new table pair in two temporary files that share one SQLite connection, the
 * companion attached under its schema name. begin() creates the schema, identity, protection and
 * field rows inside one open transaction. Each append() then adds a record and folds its digests
 * into the record set. finish() writes the generation and the seal, commits, and renames both
 * files over the target. Any failure, or destruction before finish(), runs abandon(), which closes
 * the connection and deletes the temporary files and their journals.
 */
#include "store/table_writer.h"

#include <set>
#include <system_error>
#include <utility>

#include "core/utf8_path.h"
#include "platform/file_system.h"
#include "store/cipher_key.h"
#include "store/name_match.h"
#include "store/record_rows.h"
#include "store/sqlite_statement.h"

namespace ledgerleaf {

namespace fs = std::filesystem;

namespace {

// The result of deleteFile is ignored: a file that is already gone, or cannot be removed, does not
// stop the cleanup of the others.
void removeQuietly(const fs::path& file) {
    deleteFile(file);
}

// Appends to the whole name rather than replacing the extension: "a.edb" becomes "a.edb.part", so
// the temporary name never equals a real table or companion name.
fs::path withSuffix(const fs::path& file, const char* suffix) {
    fs::path out = file;
    out += suffix;
    return out;
}

}  // namespace

TableWriter::TableWriter(fs::path tableFile, std::vector<FieldDescriptor> fields)
    : tableFile_(std::move(tableFile)),
      tempTable_(withSuffix(tableFile_, ".part")),
      tempCompanion_(withSuffix(companionPath(tableFile_), ".part")),
      fields_(std::move(fields)) {}

// After a successful finish() the temporary files have already been renamed into place, so only an
// unfinished writer cleans up.
TableWriter::~TableWriter() {
    if (!finished_)
        abandon();
}

// Closing first matters: the files are deleted after the connection lets go of them. This runs
// both from begin() before it starts and after any failure, so it must tolerate files that do not
// exist.
void TableWriter::abandon() {
    db_.close();
    for (const auto& file : {tempTable_, tempCompanion_}) {
        removeQuietly(file);
        removeQuietly(journalPath(file));
    }
    // A failed commit across both temporary files can leave their super-journal behind.
    for (const auto& file : superJournals(tempTable_))
        removeQuietly(file);
}

// Names are compared after foldCase, so "Date" and "date" count as duplicates. The type is checked
// as an int so that a value outside the enum is caught here rather than by later switches.
StoreResult TableWriter::checkFields(const std::vector<FieldDescriptor>& fields) {
    if (fields.empty())
        return StoreResult::failure("数据表至少需要一个字段");
    std::set<std::string> names;
    for (const auto& field : fields) {
        if (field.name.empty())
            return StoreResult::failure("字段名不能为空");
        if (!knownFieldType(static_cast<int>(field.type)))
            return StoreResult::failure("未知的字段类型");
        if (!names.insert(foldCase(field.name)).second)
            return StoreResult::failure("字段名重复：" + field.name);
    }
    return StoreResult::success();
}

StoreResult TableWriter::begin(const std::optional<ProtectionMeta>& protection,
                               const CipherKey* key) {
    // The field list is checked before abandon(), so a bad list leaves any earlier temporary files
    // and the open connection untouched.
    if (auto check = checkFields(fields_); !check)
        return check;
    // Clears temporary files left by an earlier begin() or an interrupted run, so Create mode
    // starts from empty files.
    abandon();
    // lastError is read before abandon() closes the connection, since the message would be lost
    // once it closes.
    auto fail = [this](const std::string& what) {
        const std::string detail = db_.lastError();
        abandon();
        return StoreResult::failure(what + (detail.empty() ? "" : "：" + detail));
    };
    if (!db_.open(tempTable_, SqliteConnection::Mode::Create))
        return fail("无法建立数据库文件");
    const std::string companion = table_format::kCompanion;
    if (!db_.attach(tempCompanion_, companion))
        return fail("无法建立数据库的配套文件");
    if (!db_.applyDurablePragmas("main") || !db_.applyDurablePragmas(companion) || !db_.begin())
        return fail("无法建立数据库文件");
    if (!createSchema() || !writeIdentity() || !writeProtectionMeta(db_, protection) ||
        !writeFields())
        return fail("无法建立数据库文件");
    // Without protection the codec gets no key even if one is passed, so values are stored plain
    // and digests are unkeyed. The record set uses the same key as the codec.
    codec_.emplace(protection ? key : nullptr);
    set_.emplace(codec_->key());
    count_ = 0;
    return StoreResult::success();
}

bool TableWriter::createSchema() {
    const std::string companion = table_format::kCompanion;
    const std::string records = recordsTableSql("main.records", fields_);
    const std::string schema =
        "CREATE TABLE main.meta(key TEXT PRIMARY KEY, value);"
        "CREATE TABLE main.fields(position INTEGER PRIMARY KEY, name TEXT NOT NULL,"
        " type INTEGER NOT NULL, max_length INTEGER NOT NULL);" +
        records + ";" + "CREATE TABLE " + companion +
        ".meta(key TEXT PRIMARY KEY, value);"
        "CREATE TABLE " +
        companion +
        ".vals(number INTEGER NOT NULL, field INTEGER NOT NULL, data NOT NULL,"
        " PRIMARY KEY(number, field));"
        "CREATE TABLE " +
        companion +
        ".digests(number INTEGER NOT NULL, field INTEGER NOT NULL, digest BLOB NOT NULL,"
        " PRIMARY KEY(number, field)) WITHOUT ROWID;";
    return db_.exec(schema);
}

bool TableWriter::writeIdentity() {
    const Bytes pairId = CipherKey::randomBytes(16);
    pairId_ = pairId;
    // The same random id goes into both meta tables; the opener compares them, and this is how a
    // table file is matched to its own companion.
    for (const std::string target : {"main", "edt"}) {
        SqliteStatement meta(db_, "INSERT INTO " + target + ".meta(key, value) VALUES (?1, ?2)");
        meta.bindText(1, "format");
        meta.bindText(2, target == "main" ? table_format::kTableTag : table_format::kCompanionTag);
        bool ok = meta.run();
        meta.reset();
        meta.bindText(1, "version");
        meta.bindInt(2, table_format::kVersion);
        ok = ok && meta.run();
        meta.reset();
        meta.bindText(1, "pair");
        meta.bindBlob(2, pairId);
        ok = ok && meta.run();
        if (!ok)
            return false;
    }
    return true;
}

bool TableWriter::writeFields() {
    SqliteStatement field(
        db_, "INSERT INTO main.fields(position, name, type, max_length) VALUES (?1, ?2, ?3, ?4)");
    // Positions start at 1, matching the f<position> columns, the i + 1 used for value digests in
    // append() and rowDigest(); position 0 is left for record-level digests.
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        field.reset();
        field.bindInt(1, static_cast<std::int64_t>(i + 1));
        field.bindText(2, fields_[i].name);
        field.bindInt(3, static_cast<int>(fields_[i].type));
        field.bindInt(4, fields_[i].maxLength);
        if (!field.run())
            return false;
    }
    return true;
}

// Fails when begin() has not succeeded. Each value digest is stored under its field position
// (index + 1); fields with no digest, such as empty values, add nothing to the set.
bool TableWriter::append(std::int64_t number, const std::vector<FieldValue>& values) {
    if (!codec_)
        return false;
    std::vector<std::optional<ValueDigest>> digests;
    if (!insertRecord(db_, fields_, *codec_, number, values, digests))
        return false;
    set_->toggleRow(number, codec_->rowDigest(fields_, values, number));
    for (std::size_t i = 0; i < digests.size(); ++i)
        if (digests[i])
            set_->toggleValue(number, static_cast<int>(i + 1), *digests[i]);
    // Numbers are expected as 1, 2, ... so the last number is the record count that goes into the
    // seal; three appends numbered 1 to 3 give count_ 3.
    count_ = static_cast<int>(number);
    return true;
}

bool TableWriter::writeStamp() {
    // An empty argument yields the pair's first generation, since a new pair has no earlier one.
    const Generation generation = nextGeneration({});
    // The seal covers the key, pair id, generation, field list, record count and the record set's
    // sum, so it is written only after the last append.
    const ValueDigest seal =
        pairSeal(codec_->key(), pairId_, generation, fields_, count_, set_->sum());
    return writeGeneration(db_, generation) &&
           writeMetaBlob(db_, table_format::kCompanion, pair_stamp::kSealKey,
                         Bytes(seal.begin(), seal.end()));
}

StoreResult TableWriter::finish() {
    // writeStamp runs inside the still-open transaction, so the seal and generation commit
    // together with every record.
    if (!codec_ || !writeStamp() || !db_.commit()) {
        const std::string detail = db_.lastError();
        abandon();
        return StoreResult::failure("写入数据库文件失败：" + detail);
    }
    db_.close();
    // A journal left beside the old pair would be played back into the new files.
    const fs::path companion = companionPath(tableFile_);
    removeQuietly(journalPath(tableFile_));
    removeQuietly(journalPath(companion));
    for (const auto& [from, to] :
         {std::pair{tempCompanion_, companion}, {tempTable_, tableFile_}}) {
        if (!replaceFile(from, to)) {
            abandon();
            return StoreResult::failure("无法替换数据库文件：" + utf8FromPath(to.filename()));
        }
    }
    finished_ = true;
    return StoreResult::success();
}

}  // namespace ledgerleaf
