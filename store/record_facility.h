#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/field_descriptor.h"
#include "store/field_value.h"
#include "store/kdf_params.h"
#include "store/key_derivation.h"
#include "store/pair_copy.h"
#include "store/store_result.h"

namespace ledgerleaf {

class CipherKey;
class StoredTable;

// The record-database facility: typed tables in file pairs (NAME.edb with the field list and
// the date-time and text values, NAME.edt with the memo and byte-set values, both SQLite),
// opened under aliases, one current table with a record cursor per open table, password
// protection (Argon2id + XChaCha20-Poly1305), sorting into a new pair and clearing.
//
// One object owns every open table. File names are UTF-8; a name without extension gets ".edb"
// and a relative name is taken in the program directory given here. An open table is
// addressed by its alias (when it has one), its name (the file name without folder and
// extension) and its full path, letter case ignored.
//
// Failures the caller decides about come back as a StoreResult (or false). Faults that end the
// program throw FatalError: reading, writing, finding or moving the cursor with no current
// table ("没有当前数据库"), naming a field the table does not have ("指定字段不存在"), and a
// stored value that does not fit its field's type or cannot be read ("数据类型不匹配").
// Every successful write, add, clear and password change is on disk when the call returns.
class RecordFacility {
  public:
    // `newProtection` is the Argon2id cost for passwords set from now on; tables opened later
    // use the cost stored with them.
    explicit RecordFacility(std::filesystem::path programDir,
                            KdfParams newProtection = KdfParams::standard());
    ~RecordFacility();
    RecordFacility(const RecordFacility&) = delete;
    RecordFacility& operator=(const RecordFacility&) = delete;

    const std::filesystem::path& programDir() const { return programDir_; }
    const KdfParams& newProtectionParams() const { return newProtection_; }
    // While set, every key derivation of the facility (open, check_password, set_password)
    // runs on a worker thread and the calling thread waits in `wait` (see deriveKey); the
    // empty function derives on the calling thread again.
    void set_derivation_wait(DerivationWait wait) { derivationWait_ = std::move(wait); }
    const DerivationWait& derivation_wait() const { return derivationWait_; }
    // The full path a file name stands for: ".edb" added when there is no extension, a
    // relative name taken in the program directory.
    std::filesystem::path resolve(const std::string& fileName) const;

    // Creates an empty, unprotected table with exactly these fields, replacing a pair of that
    // name; does not open it. Fails when that table is open or the fields are unusable.
    StoreResult create(const std::string& fileName, const std::vector<FieldDescriptor>& fields);
    // Opens a table and makes it current. Fails without touching the files when the table is
    // already open (under any name), the file or its companion is missing, is not a table of
    // this program or of a newer format, is damaged, when the password is missing or wrong for
    // a protected table, or when a non-empty password is given for an unprotected one.
    StoreResult open(const std::string& fileName,
                     const std::optional<std::string>& alias = std::nullopt,
                     const std::optional<std::string>& password = std::nullopt);
    // For an open table: whether it is protected. Otherwise whether the file is; a missing or
    // unreadable file counts as not protected. A closed pair is first brought back to its last
    // commit (a journal left by a crash is played back), as by open() and check_password().
    bool is_encrypted(const std::string& name) const;
    // Tests a password against an open table or a closed file without closing or changing
    // anything; the empty text fits an unprotected table.
    StoreResult check_password(const std::string& name, const std::string& password) const;
    // Makes an open table current; false (current unchanged) when no open table has this name.
    bool set_current(const std::string& aliasOrName);
    bool has_current() const { return current_ != nullptr; }
    // Closes the current table; afterwards there is no current table.
    void close();
    // Closes the named table; false when no open table has this name.
    bool close(const std::string& aliasOrName);
    void close_all();
    bool is_open(const std::string& aliasOrName) const;

    // Whether the files of the current table are no longer the ones it opened or last wrote:
    // replaced (renamed over, as a sync client does) or rewritten by another program. Every
    // write, add, clear and password change checks this first and then fails with
    // kChangedOutside, writing nothing over the other program's files.
    bool changed_outside();
    // Whether the last failed change of the current table failed on another program's lock
    // that outlasted the wait.
    bool last_failure_was_lock();
    // How long each statement of every open table (and of those opened later) waits for
    // another program's lock; SqliteConnection::kLockWait unless set.
    void set_lock_wait(std::chrono::milliseconds wait);

    // The cursor of the current table. It stands on a record (1..count) or after the end
    // (count + 1); on an empty table it stands at 1, outside the records.
    int record_count();
    void go_first();
    void skip();             // stops after the end
    void go_to(int number);  // clamped into 1..count
    int record_number();
    bool at_end();

    // Appends a record (all values empty, or one value per field in field order) and leaves the
    // cursor on it. A value of the wrong type, or the wrong number of values, fails the add.
    StoreResult add_blank_record();
    StoreResult add_record(const std::vector<FieldValue>& values);

    // The field of the record under the cursor; the type's empty value when the cursor is
    // outside the records. Memo and byte-set bytes are read from disk.
    FieldValue read(const std::string& field);
    // Whether the field of the record under the cursor is empty, from memory.
    bool is_empty(const std::string& field);
    // Overwrites the field of the record under the cursor. Fails for a value of another type or
    // with the cursor outside the records. Writing the stored value again touches no file.
    StoreResult write(const std::string& field, const FieldValue& value);
    // Several fields of the record under the cursor in one transaction: either all values are
    // stored or none is. Fails as write() does, for any one of the values.
    StoreResult write_fields(const std::vector<std::pair<std::string, FieldValue>>& values);
    // Many records of the current table changed and added in one transaction: either all are
    // stored or none. A write with `number` 0 appends a record with `values` (one per field);
    // any other overwrites `fields` of that record, each record at most once. The cursor stays.
    struct RecordWrite {
        int number = 0;
        std::vector<std::pair<std::string, FieldValue>> fields;
        std::vector<FieldValue> values;
    };
    StoreResult write_records(const std::vector<RecordWrite>& writes);
    // The same on the record under the cursor of another open table, leaving the current table
    // and every cursor as they are.
    StoreResult write_field_of(const std::string& field, const std::string& aliasOrName,
                               const FieldValue& value);
    // From the record under the cursor forward, stops on the first record for which
    // `condition` holds (it is called with the cursor on the candidate) and returns true; with
    // no match the cursor goes back where it stood.
    bool find(const std::function<bool()>& condition);

    // Deletes all records of the current table and shrinks both files; the cursor goes to 1.
    StoreResult clear();
    // Writes all records of the current table, ordered ascending by a date-time or text
    // field, into a new pair (replaced when it exists; it must not be open), protected by the
    // same password. The current table stays open and current.
    StoreResult sort_to_file(const std::string& newFileName, const std::string& field);
    // Re-seals the whole current table under the password; the empty text removes the
    // protection. Both files are vacuumed afterwards.
    // `progress`, when given, hears how many of the records are done, as it goes.
    StoreResult set_password(const std::string& password,
                             const std::function<void(int done, int total)>& progress = {});

    // A copy of the current table's pair as it is at one moment, made through the table's own
    // connection in short runs between other uses of the facility (a backup while the diary is
    // being written): begin_copy into `tableTarget` (a new file; its companion beside), then
    // continue_copy until it gives something other than More; the failure's text goes to
    // `error`. One copy at a time. Closing the table, clearing it or setting its password
    // abandons the copy (continue_copy then gives Abandoned). The targets are not synced.
    StoreResult begin_copy(const std::filesystem::path& tableTarget);
    CopyProgress continue_copy(std::chrono::microseconds budget, std::string* error = nullptr);
    void abandon_copy();

    // Fast access for scans over the current table, from memory; they do not move the cursor.
    // field_index throws FatalError for an unknown field.
    int field_index(const std::string& field);
    FieldType field_type(int index);
    // The value of a date-time or text field of record `number` (1..count).
    const FieldValue& fixed_value_at(int number, int index);
    bool empty_at(int number, int index);
    // Every non-empty value of a text or memo field, in record order: `visit` gets the record
    // number and the value read() would give there (records left out hold the empty text).
    // Memo values are read from disk in one pass, not record by record; damaged values throw
    // the same FatalError as read(), and a field of another type throws "数据类型不匹配". The
    // text lives until `visit` returns; `visit` must not change the table.
    void scan_text(const std::string& field,
                   const std::function<void(int number, std::string_view text)>& visit);
    // The pair of the current table and a copy of its key (nothing when it is unprotected),
    // for a worker that checks its stored values beside it (see checkCompanionValues).
    std::filesystem::path current_path();
    std::unique_ptr<CipherKey> current_key_copy();

  private:
    struct OpenTable;
    OpenTable& current();
    OpenTable* findOpen(const std::string& aliasOrName) const;
    int requireField(OpenTable& table, const std::string& field);
    // Runs a change of `table` when its files are still the ones it knows, and takes their
    // state again after a change that succeeded.
    StoreResult changeOf(OpenTable& table, const std::function<StoreResult()>& change);

    std::filesystem::path programDir_;
    KdfParams newProtection_;
    DerivationWait derivationWait_;
    std::vector<std::unique_ptr<OpenTable>> open_;
    OpenTable* current_ = nullptr;
    std::optional<std::chrono::milliseconds> lockWait_;
};

// Sets the facility's derivation wait for the life of the object, then puts back the one before.
class DerivationWaitScope {
  public:
    DerivationWaitScope(RecordFacility& facility, DerivationWait wait)
        : facility_(facility), before_(facility.derivation_wait()) {
        facility_.set_derivation_wait(std::move(wait));
    }
    ~DerivationWaitScope() { facility_.set_derivation_wait(std::move(before_)); }
    DerivationWaitScope(const DerivationWaitScope&) = delete;
    DerivationWaitScope& operator=(const DerivationWaitScope&) = delete;

  private:
    RecordFacility& facility_;
    DerivationWait before_;
};

}  // namespace ledgerleaf
