#include "store/stored_table.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <system_error>

#include "core/date_time.h"
#include "core/utf8_check.h"
#include "core/utf8_path.h"
#include "platform/fatal_error.h"
#include "platform/file_system.h"
#include "store/moved_journals.h"
#include "store/name_match.h"
#include "store/pair_schema.h"
#include "store/record_rows.h"
#include "store/sqlite_statement.h"
#include "store/table_writer.h"
#include "store/value_codec.h"

namespace ledgerleaf {

namespace fs = std::filesystem;

namespace {

bool isRegularFile(const fs::path& file) {
    std::error_code ec;
    return fs::is_regular_file(file, ec);
}

StoreResult damaged() {
    return StoreResult::failure(open_error::kDamaged);
}

// Maps a read failure while loading to an open error. A failure while a journal still lies
// beside the pair means the change a crash left half done could not be undone: the pair is
// damaged, unless another connection merely holds it locked.
StoreResult loadFailure(const SqliteConnection& db, const fs::path& tableFile) {
    const int primary = db.lastCode() & 0xff;
    if (primary == SQLITE_NOTADB)
        return StoreResult::failure(open_error::kNotADatabase);
    // An interrupt is a statement stopped for doing far more work than any of ours needs.
    if (primary == SQLITE_CORRUPT || primary == SQLITE_ERROR || primary == SQLITE_MISMATCH ||
        primary == SQLITE_INTERRUPT)
        return damaged();
    if (primary != SQLITE_BUSY && primary != SQLITE_LOCKED && journalLeft(tableFile))
        return damaged();
    return StoreResult::failure(std::string(open_error::kCannotOpen) + "：" + db.lastError());
}

// Anything in either file's schema that the program did not make is damage.
StoreResult checkSchemas(SqliteConnection& db, const fs::path& tableFile, bool companionAttached) {
    std::vector<std::pair<std::string, pair_schema::File>> schemas = {
        {"main", pair_schema::File::Table}};
    if (companionAttached)
        schemas.emplace_back(table_format::kCompanion, pair_schema::File::Companion);
    for (const auto& [schema, file] : schemas) {
        const SchemaVerdict verdict = judgePairSchema(db, schema, file);
        if (verdict == SchemaVerdict::Foreign)
            return damaged();
        if (verdict == SchemaVerdict::Unreadable)
            return loadFailure(db, tableFile);
    }
    return StoreResult::success();
}

// Brings the pair to a committed state before anything in it is looked at. The connection is
// read-write, so the first read of each file plays back (and removes) a journal that a crash
// in the middle of a commit left beside it; a read-only connection could not, and would fail
// or see half a change. The companion is attached when it exists.
StoreResult recoverPair(SqliteConnection& db, const fs::path& tableFile) {
    // Something other than a file where a journal belongs (a folder, say) can hold no rollback;
    // SQLite on POSIX refuses the pair for it while Windows ignores it and would fail only at
    // the first save. Either way the pair is not sound, and it is said at once.
    const fs::path companion = companionPath(tableFile);
    for (const fs::path& file : {tableFile, companion}) {
        std::error_code ec;
        const fs::path journal = journalPath(file);
        if (fs::exists(journal, ec) && !isRegularFile(journal))
            return damaged();
    }
    // Journals of a crash that still name the folder the pair lay in before it moved.
    SettledJournals settled;
    if (auto r = settleMovedJournals(tableFile, settled); !r)
        return r;
    if (!db.open(tableFile, SqliteConnection::Mode::ReadWrite))
        return StoreResult::failure(std::string(open_error::kCannotOpen) + "：" + db.lastError());
    // Attaching reads the schemas of both files, so it is where foreign or damaged files show.
    if (isRegularFile(companion)) {
        if (!db.attach(companion, table_format::kCompanion))
            return loadFailure(db, tableFile);
    } else if (!db.exec("SELECT count(*) FROM main.sqlite_schema")) {
        return loadFailure(db, tableFile);
    }
    if (auto r = checkSchemas(db, tableFile, isRegularFile(companion)); !r)
        return r;
    removeSettledSuperJournals(tableFile, settled);
    return StoreResult::success();
}

bool quickCheck(SqliteConnection& db, const std::string& pragma) {
    SqliteStatement st(db, pragma);
    bool ok = st.step() && st.columnText(0) == "ok";
    while (st.step())
        ok = false;
    return ok && !st.failed();
}

}  // namespace

StoredTable::~StoredTable() = default;

StoreResult StoredTable::open(const fs::path& tableFile, const std::optional<std::string>& password,
                              std::unique_ptr<StoredTable>& out, const DerivationWait& wait) {
    out.reset();
    if (!isRegularFile(tableFile))
        return StoreResult::failure(open_error::kMissingFile);
    if (!isRegularFile(companionPath(tableFile)))
        return StoreResult::failure(open_error::kMissingCompanion);
    std::unique_ptr<StoredTable> table(new StoredTable());
    table->path_ = tableFile;
    StoreResult result = table->load(password, wait);
    if (!result)
        return result;
    out = std::move(table);
    return result;
}

StoreResult StoredTable::load(const std::optional<std::string>& password,
                              const DerivationWait& wait) {
    SqliteConnection& db = db_;
    const std::string edt = table_format::kCompanion;
    // Nothing below writes until the table has been recognised, checked and unlocked.
    if (auto r = recoverPair(db, path_); !r)
        return r;
    if (!db.applyTableSync("main") || !db.applyTableSync(edt))
        return loadFailure(db, path_);

    TableMeta meta;
    if (auto r = readTableMeta(db, meta); !r)
        return r;
    if (auto r = checkCompanionMeta(db, meta.pairId, meta.version); !r)
        return r;
    if (auto r = readGenerations(meta); !r)
        return r;
    // A pair of the first version lacks the record fingerprints; it is checked the way it was
    // written and converted below, all in one transaction that also holds the files still
    // while they are read.
    const bool firstVersion = meta.version < table_format::kFingerprintVersion;
    // Protection, before anything else is read: a wrong password says so even on a damaged
    // pair, and damage found after the key check is never taken for a wrong password.
    if (auto r = unlock(meta, password, wait); !r)
        return r;
    if (auto r = checkKeyCheckKind(meta); !r)
        return r;
    if (!quickCheck(db, "PRAGMA main.quick_check") ||
        !quickCheck(db, "PRAGMA " + edt + ".quick_check(digests)"))
        return db.lastCode() && (db.lastCode() & 0xff) != SQLITE_CORRUPT ? loadFailure(db, path_)
                                                                         : damaged();

    if (auto r = loadFields(); !r)
        return r;

    const ValueCodec codec(key_.get());
    if (firstVersion && !db.begin())
        return loadFailure(db, path_);

    if (auto r = loadRecords(codec, firstVersion); !r)
        return r;
    if (auto r = loadDigests(); !r)
        return r;
    if (firstVersion)
        if (auto r = convertFirstVersion(); !r)
            return r;
    if (auto r = checkStamp(meta); !r)
        return r;

    // Our files are always in rollback-journal mode; this only writes if someone changed it.
    if (!db.useTableJournal("main") || !db.useTableJournal(edt))
        return loadFailure(db, path_);
    return StoreResult::success();
}

StoreResult StoredTable::unlock(const TableMeta& meta, const std::optional<std::string>& password,
                                const DerivationWait& wait) {
    const std::string given = password.value_or(std::string());
    if (meta.protection) {
        if (given.empty())
            return StoreResult::failure(open_error::kWrongPassword);
        key_ = deriveKey(given, meta.protection->salt, meta.protection->params, wait);
        if (!key_)
            return StoreResult::failure("无法生成密钥（内存不足？）");
        if (!keyMatches(*key_, *meta.protection)) {
            key_.reset();
            return StoreResult::failure(open_error::kWrongPassword);
        }
        protection_ = meta.protection;
    } else if (!given.empty()) {
        return StoreResult::failure(open_error::kNotProtected);
    }
    return StoreResult::success();
}

// Fields, positions 1..n.
StoreResult StoredTable::loadFields() {
    SqliteConnection& db = db_;
    SqliteStatement st(db,
                       "SELECT position, name, type, max_length FROM main.fields"
                       " ORDER BY position");
    while (st.step()) {
        if (st.columnInt(0) != static_cast<std::int64_t>(fields_.size() + 1) ||
            !knownFieldType(static_cast<int>(st.columnInt(2))))
            return damaged();
        fields_.push_back({st.columnText(1), static_cast<FieldType>(st.columnInt(2)),
                           static_cast<int>(st.columnInt(3))});
    }
    if (st.failed())
        return loadFailure(db, path_);
    if (fields_.empty() || !TableWriter::checkFields(fields_))
        return damaged();
    return StoreResult::success();
}

// Records: numbers 1..n, every fixed value of its field's type and as its fingerprint says:
// a date-time a finite number, a text well-formed UTF-8.
StoreResult StoredTable::loadRecords(const ValueCodec& codec, bool firstVersion) {
    SqliteConnection& db = db_;
    std::string columns = "number";
    if (!firstVersion)
        columns += ", " + std::string(kRowDigestColumn);
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (!storedInCompanion(fields_[i].type))
            columns += ", " + recordColumn(static_cast<int>(i + 1));
    SqliteStatement st(db, "SELECT " + columns + " FROM main.records ORDER BY number");
    while (st.step()) {
        const std::int64_t number = st.columnInt(0);
        if (number != count_ + 1)
            return damaged();
        ++count_;
        int column = firstVersion ? 0 : 1;
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            Cell c;
            if (!storedInCompanion(fields_[i].type)) {
                auto value =
                    codec.read(st, ++column, fields_[i].type, number, static_cast<int>(i + 1));
                if (!value)
                    return damaged();
                if (const auto* day = std::get_if<double>(&*value); day && !std::isfinite(*day))
                    return damaged();
                if (const auto* text = std::get_if<std::string>(&*value);
                    text && !isValidUtf8(*text))
                    return damaged();
                c.value = std::move(*value);
            }
            cells_.push_back(std::move(c));
        }
        const ValueDigest expected = codec.rowDigest(fields_, fixedRow(count_), number);
        rowDigests_.push_back(expected);
        if (firstVersion)
            continue;  // no fingerprint yet: the conversion below adds this one
        const auto stored = st.columnBlobView(1);
        if (stored.size() != expected.size() ||
            !std::equal(expected.begin(), expected.end(), stored.begin()))
            return damaged();
    }
    if (st.failed())
        return loadFailure(db, path_);
    return StoreResult::success();
}

// Fingerprints of the companion values; every stored value has exactly one.
StoreResult StoredTable::loadDigests() {
    SqliteConnection& db = db_;
    const std::string edt = table_format::kCompanion;
    SqliteStatement st(db, "SELECT number, field, digest FROM " + edt + ".digests");
    while (st.step()) {
        const std::int64_t number = st.columnInt(0);
        const std::int64_t position = st.columnInt(1);
        const Bytes digest = st.columnBlob(2);
        if (number < 1 || number > count_ || position < 1 ||
            position > static_cast<std::int64_t>(fields_.size()) ||
            !storedInCompanion(fields_[position - 1].type) || digest.size() != ValueDigest().size())
            return damaged();
        ValueDigest d;
        std::copy(digest.begin(), digest.end(), d.begin());
        cell(static_cast<int>(number), static_cast<int>(position - 1)).digest = d;
    }
    if (st.failed())
        return loadFailure(db, path_);
    SqliteStatement orphans(
        db, "SELECT (SELECT count(*) FROM " + edt + ".vals v WHERE NOT EXISTS (SELECT 1 FROM " +
                edt + ".digests d WHERE d.number = v.number AND d.field = v.field))," +
                " (SELECT count(*) FROM " + edt + ".vals), (SELECT count(*) FROM " + edt +
                ".digests)");
    if (!orphans.step())
        return loadFailure(db, path_);
    if (orphans.columnInt(0) != 0 || orphans.columnInt(1) != orphans.columnInt(2))
        return damaged();
    return StoreResult::success();
}

StoreResult StoredTable::probe(const fs::path& tableFile, TableMeta& meta) {
    if (!isRegularFile(tableFile))
        return StoreResult::failure(open_error::kMissingFile);
    SqliteConnection db;
    if (auto r = recoverPair(db, tableFile); !r)
        return r;
    return readTableMeta(db, meta);
}

bool StoredTable::passwordFits(const TableMeta& meta, const std::string& password,
                               const DerivationWait& wait) {
    if (!meta.protection)
        return password.empty();
    if (password.empty())
        return false;
    const auto key = deriveKey(password, meta.protection->salt, meta.protection->params, wait);
    return key && keyMatches(*key, *meta.protection);
}

int StoredTable::fieldIndex(std::string_view name) const {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (sameName(fields_[i].name, name))
            return static_cast<int>(i);
    return -1;
}

const FieldValue& StoredTable::fixedValue(int number, int field) const {
    return cell(number, field).value;
}

bool StoredTable::isEmpty(int number, int field) const {
    if (storedInCompanion(fields_[field].type))
        return !cell(number, field).digest;
    return isEmptyValue(cell(number, field).value);
}

FieldValue StoredTable::read(int number, int field) const {
    const FieldType type = fields_[field].type;
    if (!storedInCompanion(type))
        return cell(number, field).value;
    if (!cell(number, field).digest)
        return emptyValueOf(type);
    SqliteStatement st(db_, "SELECT data FROM edt.vals WHERE number = ?1 AND field = ?2");
    st.bindInt(1, number);
    st.bindInt(2, field + 1);
    if (!st.step()) {
        if (st.failed())
            throw FatalError(std::string(kReadFailedText) + "：" + db_.lastError());
        throw FatalError(kTypeMismatchText);  // the value the fingerprint promises is gone
    }
    auto value = ValueCodec(key_.get()).read(st, 0, type, number, field + 1);
    if (!value)
        throw FatalError(kTypeMismatchText);
    if (!key_) {
        const auto view = st.columnBlobView(0);
        if (!plainValueIntact(number, field, view.data(), view.size()))
            throw FatalError(kTypeMismatchText);  // damaged: never passed on
    }
    remember(number, field, *value);
    return std::move(*value);
}

std::vector<FieldValue> StoredTable::fixedRow(int number) const {
    std::vector<FieldValue> row(fields_.size());
    for (std::size_t i = 0; i < fields_.size(); ++i)
        row[i] = storedInCompanion(fields_[i].type) ? emptyValueOf(fields_[i].type)
                                                    : cell(number, static_cast<int>(i)).value;
    return row;
}

bool StoredTable::plainValueIntact(int number, int field, const std::uint8_t* data,
                                   std::size_t size) const {
    // Writes take only well-formed UTF-8 text, so a value whose fingerprint matches is
    // well-formed too; checking the text again would double the cost of a search.
    const auto& digest = cell(number, field).digest;
    return digest && plainDigest(data, size) == *digest;
}

void StoredTable::remember(int number, int field, const FieldValue& value) const {
    if (recent_.size() <= std::size_t(field))
        recent_.resize(std::size_t(field) + 1);
    recent_[std::size_t(field)] = RecentValue{number, ValueCodec::plainBytes(value)};
}

const StoredTable::RecentValue* StoredTable::recentFor(int number, int field) const {
    if (std::size_t(field) >= recent_.size() || recent_[std::size_t(field)].number != number)
        return nullptr;
    return &recent_[std::size_t(field)];
}

void StoredTable::removeOrphanSuperJournals() const {
    // A change across both files writes a super-journal ("NAME.edb-mj...") that the journals
    // of both files point to. When a commit fails after writing it, the rollback removes the
    // journals but can leave the super-journal behind. Once no journal refers to it any more it
    // is only litter; while a journal exists it must stay, or the rollback would be lost.
    // An empty journal (kept between commits) refers to nothing.
    const auto inUse = [](const fs::path& journal) {
        std::error_code ec;
        return fs::exists(journal, ec) && fs::file_size(journal, ec) != 0;
    };
    if (db_.inTransaction() || inUse(journalPath(path_)) ||
        inUse(journalPath(companionPath(path_))))
        return;
    for (const auto& orphan : superJournals(path_))
        deleteFile(orphan);
}

StoreResult StoredTable::failedChange(const std::string& what) {
    const std::string detail = db_.lastError();
    db_.rollback();
    removeOrphanSuperJournals();
    return StoreResult::failure(what + (detail.empty() ? "" : "：" + detail));
}

StoreResult StoredTable::write(int number, int field, const FieldValue& value) {
    return writeFields(number, {{field, value}});
}

bool StoredTable::holds(int number, int field, const FieldValue& value,
                        const ValueCodec& codec) const {
    const Cell& stored = cell(number, field);
    if (!storedInCompanion(fields_[field].type))
        return stored.value == value;
    if (isEmptyValue(value))
        return !stored.digest;
    if (!stored.digest)
        return false;
    if (const RecentValue* recent = recentFor(number, field))
        return hasBytes(value, recent->plain);
    return *stored.digest == codec.digest(value, number, field + 1);
}

StoreResult StoredTable::writeFields(int number, const std::vector<FieldChange>& changes) {
    for (const FieldChange& change : changes) {
        if (!valueFits(fields_[change.field].type, change.value))
            return StoreResult::failure("数据类型与字段不符");
        if (const auto* text = std::get_if<std::string>(&change.value); text && !isValidUtf8(*text))
            return StoreResult::failure(kNotUtf8Text);
    }
    const ValueCodec codec(key_.get());
    std::vector<const FieldChange*> pending;
    for (const FieldChange& change : changes)
        if (!holds(number, change.field, change.value, codec))
            pending.push_back(&change);
    if (pending.empty())
        return StoreResult::success();

    // The fixed-size values of a record are stored as one row with its fingerprint.
    std::vector<FieldValue> row = fixedRow(number);
    bool fixedChanged = false;
    for (const FieldChange* change : pending)
        if (!storedInCompanion(fields_[change->field].type)) {
            row[static_cast<std::size_t>(change->field)] = change->value;
            fixedChanged = true;
        }
    std::vector<std::optional<ValueDigest>> digests(pending.size());
    // A change of the record's row writes the table file: the pair moves to a new generation.
    const ValueDigest oldRow = rowDigests_[static_cast<std::size_t>(number - 1)];
    const ValueDigest newRow = fixedChanged ? codec.rowDigest(fields_, row, number) : oldRow;
    const Generation generation = fixedChanged ? nextGeneration(generation_) : generation_;
    RecordSet set(key_.get());
    const bool stored = db_.transaction([&] {
        set.setSum(recordSet_);
        if (fixedChanged) {
            if (!storeFixedValues(db_, fields_, codec, number, row))
                return false;
            set.toggleRow(number, oldRow);
            set.toggleRow(number, newRow);
        }
        for (std::size_t i = 0; i < pending.size(); ++i) {
            const FieldChange& change = *pending[i];
            const FieldType type = fields_[change.field].type;
            digests[i].reset();
            if (!storedInCompanion(type))
                continue;
            if (!storeCompanionValue(db_, codec, number, change.field + 1, type, change.value,
                                     digests[i]))
                return false;
            if (const auto& old = cell(number, change.field).digest)
                set.toggleValue(number, change.field + 1, *old);
            if (digests[i])
                set.toggleValue(number, change.field + 1, *digests[i]);
        }
        return storeStamp(key_.get(), generation, count_, set.sum());
    });
    if (!stored) {
        forgetRecent();
        return failedChange("写入数据库失败");
    }
    // Memory follows only once every value is on disk.
    rowDigests_[static_cast<std::size_t>(number - 1)] = newRow;
    generation_ = generation;
    recordSet_ = set.sum();
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const FieldChange& change = *pending[i];
        Cell& target = cell(number, change.field);
        if (storedInCompanion(fields_[change.field].type)) {
            target.digest = digests[i];
            remember(number, change.field, change.value);
        } else {
            target.value = change.value;
        }
    }
    return StoreResult::success();
}

StoreResult StoredTable::append(const std::vector<FieldValue>& values) {
    if (values.size() != fields_.size())
        return StoreResult::failure("字段数目不符");
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (!valueFits(fields_[i].type, values[i]))
            return StoreResult::failure("数据类型与字段不符：" + fields_[i].name);
        if (const auto* text = std::get_if<std::string>(&values[i]); text && !isValidUtf8(*text))
            return StoreResult::failure(kNotUtf8Text);
    }
    const int number = count_ + 1;
    std::vector<std::optional<ValueDigest>> digests;
    const ValueCodec codec(key_.get());
    const ValueDigest row = codec.rowDigest(fields_, values, number);
    const Generation generation = nextGeneration(generation_);
    RecordSet set(key_.get());
    if (!db_.transaction([&] {
            if (!insertRecord(db_, fields_, codec, number, values, digests))
                return false;
            set.setSum(recordSet_);
            set.toggleRow(number, row);
            for (std::size_t i = 0; i < digests.size(); ++i)
                if (digests[i])
                    set.toggleValue(number, static_cast<int>(i + 1), *digests[i]);
            return storeStamp(key_.get(), generation, number, set.sum());
        }))
        return failedChange("添加记录失败");
    rowDigests_.push_back(row);
    generation_ = generation;
    recordSet_ = set.sum();
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        Cell c;
        if (storedInCompanion(fields_[i].type))
            c.digest = digests[i];
        else
            c.value = values[i];
        cells_.push_back(std::move(c));
    }
    count_ = number;
    return StoreResult::success();
}

StoreResult StoredTable::beginCopy(const fs::path& tableTarget) {
    copy_.reset();
    auto copy = std::make_unique<PairCopy>(db_, table_format::kCompanion, false);
    if (!copy->start(tableTarget, companionPath(tableTarget)))
        return StoreResult::failure(copy->error());
    copy_ = std::move(copy);
    return StoreResult::success();
}

CopyProgress StoredTable::continueCopy(std::chrono::microseconds budget, std::string& error) {
    if (!copy_)
        return CopyProgress::Abandoned;
    const CopyProgress progress = copy_->run(budget);
    if (progress != CopyProgress::More) {
        error = copy_->error();
        copy_.reset();
    }
    return progress;
}

void StoredTable::abandonCopy() {
    copy_.reset();
}

void StoredTable::vacuum() {
    // The files are rewritten as a whole: a copy in progress would have to start over.
    abandonCopy();
    // Shrinks the files; the change itself is already committed, and with secure delete on no
    // old content remains in free pages, so a failure here loses nothing.
    db_.exec("VACUUM main");
    db_.exec("VACUUM edt");
}

StoreResult StoredTable::clear() {
    const Generation generation = nextGeneration(generation_);
    if (!db_.transaction([&] {
            return db_.exec(
                       "DELETE FROM main.records; DELETE FROM edt.vals; DELETE FROM edt.digests") &&
                   storeStamp(key_.get(), generation, 0, ValueDigest{});
        }))
        return failedChange("清空数据库失败");
    cells_.clear();
    rowDigests_.clear();
    generation_ = generation;
    recordSet_ = ValueDigest{};
    count_ = 0;
    forgetRecent();
    vacuum();
    return StoreResult::success();
}

StoreResult StoredTable::setPassword(const std::string& password, const KdfParams& params,
                                     const std::function<void(int done, int total)>& progress,
                                     const DerivationWait& wait) {
    if (password.empty() && !key_)
        return StoreResult::success();
    std::unique_ptr<CipherKey> newKey;
    std::optional<ProtectionMeta> newProtection;
    if (!password.empty()) {
        Bytes salt = CipherKey::randomBytes(CipherKey::kSaltSize);
        newKey = deriveKey(password, salt, params, wait);
        if (!newKey)
            return StoreResult::failure("无法生成密钥（内存不足？）");
        newProtection = makeProtectionMeta(*newKey, std::move(salt), params);
    }
    const ValueCodec oldCodec(key_.get());
    const ValueCodec newCodec(newKey.get());
    std::vector<std::optional<ValueDigest>> digests;
    std::vector<ValueDigest> rows;
    std::optional<std::string> unreadable;
    const Generation generation = nextGeneration(generation_);
    RecordSet set(newKey.get());
    const auto resealAll = [&] {
        unreadable.reset();
        digests.assign(cells_.size(), std::nullopt);
        rows.clear();
        set.clear();
        for (int number = 1; number <= count_; ++number) {
            if (progress)
                progress(number - 1, count_);
            const std::vector<FieldValue> row = fixedRow(number);
            if (!storeFixedValues(db_, fields_, newCodec, number, row))
                return false;
            rows.push_back(newCodec.rowDigest(fields_, row, number));
            set.toggleRow(number, rows.back());
            for (std::size_t i = 0; i < fields_.size(); ++i) {
                const int field = static_cast<int>(i);
                const FieldType type = fields_[i].type;
                if (!storedInCompanion(type) || !cell(number, field).digest)
                    continue;
                FieldValue plain;
                try {
                    plain = read(number, field);
                } catch (const FatalError& e) {
                    unreadable = e.what();
                    return false;
                }
                auto& digest = digests[static_cast<std::size_t>(number - 1) * fields_.size() + i];
                if (!storeCompanionValue(db_, newCodec, number, field + 1, type, plain, digest))
                    return false;
                if (digest)
                    set.toggleValue(number, field + 1, *digest);
            }
        }
        return writeProtectionMeta(db_, newProtection) &&
               storeStamp(newKey.get(), generation, count_, set.sum());
    };
    if (!db_.transaction(resealAll)) {
        if (unreadable)
            return StoreResult::failure("设置密码失败：" + *unreadable);
        return failedChange("设置密码失败");
    }
    key_ = std::move(newKey);
    protection_ = std::move(newProtection);
    rowDigests_ = std::move(rows);
    generation_ = generation;
    recordSet_ = set.sum();
    forgetRecent();
    for (std::size_t i = 0; i < cells_.size(); ++i)
        if (storedInCompanion(fields_[i % fields_.size()].type))
            cells_[i].digest = digests[i];
    vacuum();
    return StoreResult::success();
}

bool StoredTable::checkPassword(const std::string& password, const DerivationWait& wait) const {
    TableMeta meta;
    meta.protection = protection_;
    return passwordFits(meta, password, wait);
}

StoreResult StoredTable::sortTo(const fs::path& target, int field) const {
    const FieldType type = fields_[field].type;
    if (storedInCompanion(type))
        return StoreResult::failure("只能按日期或文字字段排序");
    std::vector<int> order(static_cast<std::size_t>(count_));
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const FieldValue& x = cell(a, field).value;
        const FieldValue& y = cell(b, field).value;
        if (type == FieldType::DateTime)
            return clampDateTime(std::get<double>(x)) < clampDateTime(std::get<double>(y));
        return std::get<std::string>(x) < std::get<std::string>(y);
    });
    TableWriter writer(target, fields_);
    if (auto r = writer.begin(protection_, key_.get()); !r)
        return r;
    std::vector<FieldValue> values(fields_.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        for (std::size_t i = 0; i < fields_.size(); ++i)
            values[i] = read(order[k], static_cast<int>(i));
        if (!writer.append(static_cast<std::int64_t>(k + 1), values))
            return StoreResult::failure("写入排序后的数据库失败");
    }
    return writer.finish();
}

}  // namespace ledgerleaf
