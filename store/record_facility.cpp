/*
 * Keeps every open table as one heap-held OpenTable entry in open_, with current_ pointing at one
 * of them or at none. Names reach an entry through findOpen, which tries aliases, then names, then
 * the resolved path's key; cursor and field calls go through current() and requireField, which
 * throw FatalError instead of returning failures. Each change that goes through changeOf is
 * refused when pairOnDisk no longer matches the snapshot taken at open or after the last
 * successful change, and the snapshot is retaken once the change succeeds.
 */
#include "store/record_facility.h"

#include <algorithm>
#include <system_error>

#include "core/utf8_path.h"
#include "platform/fatal_error.h"
#include "store/name_match.h"
#include "store/pair_on_disk.h"
#include "store/stored_table.h"
#include "store/table_format.h"
#include "store/table_writer.h"

namespace ledgerleaf {

namespace fs = std::filesystem;

namespace {

// The form of a path used to tell whether two names mean the same file.
std::string pathKey(const fs::path& path) {
    // weakly_canonical follows the part of the path that exists, so a link and its target give one
    // key; if it fails, the lexical form is used instead.
    std::error_code ec;
    fs::path normal = fs::weakly_canonical(path, ec);
    if (ec)
        normal = path.lexically_normal();
    // Folding case makes "Diary.edb" and "diary.EDB" one key, so the same pair cannot be opened
    // twice under two spellings.
    return foldCase(utf8FromPath(normal));
}

}  // namespace

// Entries are owned through unique_ptr in open_, so an entry's address stays fixed as the vector
// grows; current_ and the pointers findOpen returns rely on that.
struct RecordFacility::OpenTable {
    std::unique_ptr<StoredTable> table;
    std::string alias;
    std::string name;
    fs::path path;
    std::string key;
    // Starts on the first record. On an empty table position 1 is outside the records, because
    // onRecord needs cursor <= recordCount().
    int cursor = 1;
    // The files as this program last saw them (see changed_outside).
    PairOnDisk onDisk;

    // With 3 records, positions 1 to 3 are on a record; 4 (after the end) and 0 are not.
    bool onRecord() const { return cursor >= 1 && cursor <= table->recordCount(); }
};

RecordFacility::RecordFacility(fs::path programDir, KdfParams newProtection)
    : programDir_(std::move(programDir)), newProtection_(newProtection) {}

RecordFacility::~RecordFacility() {
    close_all();
}

// For example "notes" becomes programDir/notes.edb, while "sub/../b.txt" keeps its extension and
// becomes programDir/b.txt. If absolute() fails, the joined path is normalised as it stands.
fs::path RecordFacility::resolve(const std::string& fileName) const {
    fs::path path = pathFromUtf8(fileName);
    if (!path.has_extension())
        path += ".edb";
    if (path.is_relative())
        path = programDir_ / path;
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    return (ec ? path : absolute).lexically_normal();
}

// Aliases are searched first, so an alias wins over another table's name. Entries with no alias
// are skipped there, so an empty alias never matches.
RecordFacility::OpenTable* RecordFacility::findOpen(const std::string& aliasOrName) const {
    for (const auto& entry : open_)
        if (!entry->alias.empty() && sameName(entry->alias, aliasOrName))
            return entry.get();
    for (const auto& entry : open_)
        if (sameName(entry->name, aliasOrName))
            return entry.get();
    // An empty text is not resolved to a path, because it would only yield programDir/.edb.
    if (aliasOrName.empty())
        return nullptr;
    const std::string key = pathKey(resolve(aliasOrName));
    for (const auto& entry : open_)
        if (entry->key == key)
            return entry.get();
    return nullptr;
}

bool RecordFacility::is_open(const std::string& aliasOrName) const {
    return findOpen(aliasOrName) != nullptr;
}

StoreResult RecordFacility::create(const std::string& fileName,
                                   const std::vector<FieldDescriptor>& fields) {
    const fs::path path = resolve(fileName);
    const std::string key = pathKey(path);
    // The check compares path keys, so a table open under any alias or spelling blocks the
    // rebuild.
    for (const auto& entry : open_)
        if (entry->key == key)
            return StoreResult::failure("该数据库正在使用，不能重建");
    TableWriter writer(path, fields);
    if (auto r = writer.begin(std::nullopt, nullptr); !r)
        return r;
    return writer.finish();
}

StoreResult RecordFacility::open(const std::string& fileName,
                                 const std::optional<std::string>& alias,
                                 const std::optional<std::string>& password) {
    const fs::path path = resolve(fileName);
    const std::string key = pathKey(path);
    // Refused before anything is read, so a second open never touches a pair that is already in
    // use.
    for (const auto& entry : open_)
        if (entry->key == key)
            return StoreResult::failure(open_error::kAlreadyOpen);
    // Only a non-empty alias can clash; a table opened without one keeps the empty alias, which
    // findOpen never matches.
    if (alias && !alias->empty())
        for (const auto& entry : open_)
            if (sameName(entry->alias, *alias))
                return StoreResult::failure("别名已被使用");
    auto entry = std::make_unique<OpenTable>();
    // StoredTable::open fills entry->table. On failure the entry is dropped here and open_ and
    // current_ stay as they were.
    if (auto r = StoredTable::open(path, password, entry->table, derivationWait_); !r)
        return r;
    entry->alias = alias.value_or(std::string());
    entry->name = utf8FromPath(path.stem());
    entry->path = path;
    entry->key = key;
    // The snapshot is taken after the open, so later changes compare against the files as this
    // open left them.
    entry->onDisk = pairOnDisk(path);
    // A wait set before this open also applies to tables opened later.
    if (lockWait_)
        entry->table->setLockWait(*lockWait_);
    current_ = entry.get();
    open_.push_back(std::move(entry));
    return StoreResult::success();
}

bool RecordFacility::is_encrypted(const std::string& name) const {
    if (const OpenTable* entry = findOpen(name))
        return entry->table->isProtected();
    TableMeta meta;
    return StoredTable::probe(resolve(name), meta) && meta.protection.has_value();
}

StoreResult RecordFacility::check_password(const std::string& name,
                                           const std::string& password) const {
    if (const OpenTable* entry = findOpen(name))
        return entry->table->checkPassword(password, derivationWait_)
                   ? StoreResult::success()
                   : StoreResult::failure(open_error::kWrongPassword);
    TableMeta meta;
    if (auto r = StoredTable::probe(resolve(name), meta); !r)
        return r;
    // A non-empty password on an unprotected file is its own failure. The empty one falls through
    // to passwordFits.
    if (!meta.protection && !password.empty())
        return StoreResult::failure(open_error::kNotProtected);
    return StoredTable::passwordFits(meta, password, derivationWait_)
               ? StoreResult::success()
               : StoreResult::failure(open_error::kWrongPassword);
}

bool RecordFacility::set_current(const std::string& aliasOrName) {
    OpenTable* entry = findOpen(aliasOrName);
    if (!entry)
        return false;
    current_ = entry;
    return true;
}

void RecordFacility::close() {
    if (!current_)
        return;
    // current_ is cleared before the erase, so it never points at the destroyed entry.
    OpenTable* gone = current_;
    current_ = nullptr;
    std::erase_if(open_, [gone](const auto& entry) { return entry.get() == gone; });
}

bool RecordFacility::close(const std::string& aliasOrName) {
    OpenTable* entry = findOpen(aliasOrName);
    if (!entry)
        return false;
    if (entry == current_)
        current_ = nullptr;
    std::erase_if(open_, [entry](const auto& e) { return e.get() == entry; });
    return true;
}

StoreResult RecordFacility::begin_copy(const fs::path& tableTarget) {
    // Any copy on any open table is abandoned before the new one starts; this keeps copies to one
    // at a time. current() throws afterwards if there is no current table.
    abandon_copy();
    return current().table->beginCopy(tableTarget);
}

CopyProgress RecordFacility::continue_copy(std::chrono::microseconds budget, std::string* error) {
    // Only the first table found copying is advanced; with none copying the result is Abandoned.
    for (const auto& entry : open_)
        if (entry->table->copying()) {
            std::string text;
            const CopyProgress progress = entry->table->continueCopy(budget, text);
            if (error)
                *error = text;
            return progress;
        }
    return CopyProgress::Abandoned;
}

void RecordFacility::abandon_copy() {
    for (const auto& entry : open_)
        entry->table->abandonCopy();
}

void RecordFacility::close_all() {
    current_ = nullptr;
    open_.clear();
}

RecordFacility::OpenTable& RecordFacility::current() {
    if (!current_)
        throw FatalError(kNoCurrentDatabaseText);
    return *current_;
}

int RecordFacility::requireField(OpenTable& table, const std::string& field) {
    const int index = table.table->fieldIndex(field);
    if (index < 0)
        throw FatalError(kFieldMissingText);
    return index;
}

int RecordFacility::record_count() {
    return current().table->recordCount();
}

void RecordFacility::go_first() {
    current().cursor = 1;
}

void RecordFacility::skip() {
    OpenTable& t = current();
    // With 3 records the cursor goes 3 to 4 (after the end), and stays at 4 on later calls.
    if (t.cursor <= t.table->recordCount())
        ++t.cursor;
}

void RecordFacility::go_to(int number) {
    OpenTable& t = current();
    // max(1, count) keeps the range valid on an empty table. With 3 records, go_to(0) gives 1 and
    // go_to(9) gives 3; count + 1 is never reached this way.
    t.cursor = std::clamp(number, 1, std::max(1, t.table->recordCount()));
}

int RecordFacility::record_number() {
    return current().cursor;
}

bool RecordFacility::at_end() {
    OpenTable& t = current();
    return t.cursor > t.table->recordCount();
}

StoreResult RecordFacility::add_blank_record() {
    OpenTable& t = current();
    std::vector<FieldValue> values;
    for (const auto& field : t.table->fields())
        values.push_back(emptyValueOf(field.type));
    return add_record(values);
}

StoreResult RecordFacility::add_record(const std::vector<FieldValue>& values) {
    OpenTable& t = current();
    StoreResult r = changeOf(t, [&] { return t.table->append(values); });
    if (r)
        t.cursor = t.table->recordCount();
    return r;
}

FieldValue RecordFacility::read(const std::string& field) {
    OpenTable& t = current();
    const int index = requireField(t, field);
    // Outside the records no stored row exists, so the type's empty value is returned without
    // reading.
    if (!t.onRecord())
        return emptyValueOf(t.table->fields()[index].type);
    return t.table->read(t.cursor, index);
}

bool RecordFacility::is_empty(const std::string& field) {
    OpenTable& t = current();
    const int index = requireField(t, field);
    return !t.onRecord() || t.table->isEmpty(t.cursor, index);
}

StoreResult RecordFacility::write(const std::string& field, const FieldValue& value) {
    OpenTable& t = current();
    const int index = requireField(t, field);
    if (!t.onRecord())
        return StoreResult::failure("没有当前记录");
    return changeOf(t, [&] { return t.table->write(t.cursor, index, value); });
}

StoreResult RecordFacility::write_fields(
    const std::vector<std::pair<std::string, FieldValue>>& values) {
    OpenTable& t = current();
    std::vector<StoredTable::FieldChange> changes;
    changes.reserve(values.size());
    // Fields are checked before the cursor, so an unknown field throws even when the cursor is
    // outside the records.
    for (const auto& [field, value] : values)
        changes.push_back({requireField(t, field), value});
    if (!t.onRecord())
        return StoreResult::failure("没有当前记录");
    return changeOf(t, [&] { return t.table->writeFields(t.cursor, changes); });
}

StoreResult RecordFacility::write_records(const std::vector<RecordWrite>& writes) {
    OpenTable& t = current();
    std::vector<StoredTable::RecordChange> records;
    records.reserve(writes.size());
    for (const RecordWrite& write : writes) {
        StoredTable::RecordChange record{write.number, {}, write.values};
        for (const auto& [field, value] : write.fields)
            record.changes.push_back({requireField(t, field), value});
        records.push_back(std::move(record));
    }
    return t.table->writeRecords(records);
}

StoreResult RecordFacility::write_field_of(const std::string& field, const std::string& aliasOrName,
                                           const FieldValue& value) {
    // This looks the table up directly instead of calling current(), so it works with no current
    // table and never moves current_.
    OpenTable* t = findOpen(aliasOrName);
    if (!t)
        return StoreResult::failure("没有打开名为“" + aliasOrName + "”的数据库");
    const int index = requireField(*t, field);
    if (!t->onRecord())
        return StoreResult::failure("没有当前记录");
    return changeOf(*t, [&] { return t->table->write(t->cursor, index, value); });
}

bool RecordFacility::find(const std::function<bool()>& condition) {
    OpenTable& t = current();
    const int start = t.cursor;
    // The condition reads through the current cursor, so the cursor is set on each candidate
    // before the call. Starting after the end runs no candidate and returns false.
    for (int number = start; number <= t.table->recordCount(); ++number) {
        t.cursor = number;
        if (condition())
            return true;
    }
    t.cursor = start;
    return false;
}

StoreResult RecordFacility::clear() {
    OpenTable& t = current();
    StoreResult r = changeOf(t, [&] { return t.table->clear(); });
    if (r)
        t.cursor = 1;
    return r;
}

StoreResult RecordFacility::sort_to_file(const std::string& newFileName, const std::string& field) {
    OpenTable& t = current();
    const int index = requireField(t, field);
    const fs::path target = resolve(newFileName);
    // The source table is open too, so sorting into its own file is refused here.
    const std::string key = pathKey(target);
    for (const auto& entry : open_)
        if (entry->key == key)
            return StoreResult::failure("目标数据库正在使用");
    return t.table->sortTo(target, index);
}

StoreResult RecordFacility::set_password(const std::string& password,
                                         const std::function<void(int done, int total)>& progress) {
    OpenTable& t = current();
    return changeOf(t, [&] {
        return t.table->setPassword(password, newProtection_, progress, derivationWait_);
    });
}

StoreResult RecordFacility::changeOf(OpenTable& table, const std::function<StoreResult()>& change) {
    // A replaced or rewritten pair is refused before the change runs, so nothing is written over
    // another program's files.
    if (pairOnDisk(table.path) != table.onDisk)
        return StoreResult::failure(kChangedOutside);
    StoreResult r = change();
    // The snapshot is retaken only after success, so the facility's own write is not later taken
    // for an outside change.
    if (r)
        table.onDisk = pairOnDisk(table.path);
    return r;
}

bool RecordFacility::changed_outside() {
    OpenTable& t = current();
    return pairOnDisk(t.path) != t.onDisk;
}

bool RecordFacility::last_failure_was_lock() {
    return current().table->lastFailedOnLock();
}

void RecordFacility::set_lock_wait(std::chrono::milliseconds wait) {
    // Kept for tables opened later and applied to each table open now.
    lockWait_ = wait;
    for (const auto& entry : open_)
        entry->table->setLockWait(wait);
}

int RecordFacility::field_index(const std::string& field) {
    return requireField(current(), field);
}

FieldType RecordFacility::field_type(int index) {
    return current().table->fields().at(index).type;
}

const FieldValue& RecordFacility::fixed_value_at(int number, int index) {
    return current().table->fixedValue(number, index);
}

bool RecordFacility::empty_at(int number, int index) {
    return current().table->isEmpty(number, index);
}

void RecordFacility::scan_text(const std::string& field,
                               const std::function<void(int, std::string_view)>& visit) {
    OpenTable& t = current();
    t.table->scanText(requireField(t, field), visit);
}

std::filesystem::path RecordFacility::current_path() {
    return current().table->path();
}

std::unique_ptr<CipherKey> RecordFacility::current_key_copy() {
    return current().table->keyCopy();
}

}  // namespace ledgerleaf
