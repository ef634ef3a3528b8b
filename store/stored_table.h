#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/cipher_key.h"
#include "store/field_descriptor.h"
#include "store/kdf_params.h"
#include "store/key_derivation.h"
#include "store/pair_copy.h"
#include "store/pair_stamp.h"
#include "store/sqlite_connection.h"
#include "store/store_result.h"
#include "store/table_format.h"

namespace ledgerleaf {

class ValueCodec;

// The fatal text for a stored value that cannot be read back (I/O failure).
inline constexpr const char* kReadFailedText = "读取数据库失败";
// The failure of a write or add whose text is not well-formed UTF-8.
inline constexpr const char* kNotUtf8Text = "文字不是有效的UTF-8编码";

// One open table pair. It keeps every date-time and text value and the fingerprint (and so the
// emptiness) of every memo and byte-set value in memory; memo and byte-set bytes are read from
// the companion file only when asked for.
//
// Every change is one transaction that is on disk when the call returns; a change that fails
// leaves both the files and the memory as they were. Record numbers are 1-based.
class StoredTable {
  public:
    // Opens an existing pair without creating, repairing or overwriting anything. Fails (with a
    // text from open_error) for a missing file or companion, a file of another kind or a newer
    // format, a damaged file, a missing or wrong password, and a password for an unprotected
    // table.
    // With a `wait`, the key of a protected pair is derived on a worker (see deriveKey).
    static StoreResult open(const std::filesystem::path& tableFile,
                            const std::optional<std::string>& password,
                            std::unique_ptr<StoredTable>& out, const DerivationWait& wait = {});

    // Reads the meta table of a pair that is not open. First lets SQLite roll back what a crash
    // left half done in either file (the only write it makes); a journal that cannot be played
    // back makes the pair damaged (open_error::kDamaged).
    static StoreResult probe(const std::filesystem::path& tableFile, TableMeta& meta);
    // Whether `password` opens a table with this meta (the empty text for an unprotected one).
    static bool passwordFits(const TableMeta& meta, const std::string& password,
                             const DerivationWait& wait = {});

    ~StoredTable();

    const std::filesystem::path& path() const { return path_; }
    // See SqliteConnection::setLockWait and lastFailedOnLock.
    void setLockWait(std::chrono::milliseconds wait) { db_.setLockWait(wait); }
    bool lastFailedOnLock() const { return db_.lastFailedOnLock(); }
    const std::vector<FieldDescriptor>& fields() const { return fields_; }
    // The 0-based index of a field (name compared with letter case ignored), or -1.
    int fieldIndex(std::string_view name) const;
    int recordCount() const { return count_; }
    bool isProtected() const { return key_ != nullptr; }
    // A copy of the key of a protected table (nothing for an unprotected one), for a worker
    // that checks the stored values with a connection of its own.
    std::unique_ptr<CipherKey> keyCopy() const { return key_ ? key_->copy() : nullptr; }

    // A date-time or text value, from memory.
    const FieldValue& fixedValue(int number, int field) const;
    // Whether a value is empty, from memory.
    bool isEmpty(int number, int field) const;
    // Any value; memo and byte-set values are read from disk. Throws FatalError when the stored
    // value does not fit the field's type or cannot be read.
    FieldValue read(int number, int field) const;
    // Calls `visit` with the number and value of every record whose value of a text or memo
    // field is not empty, in record order; records left out have the empty text. The values
    // are exactly those read() gives, with the same FatalError for a damaged one. A memo field
    // is read with one statement over the companion's values, a text field from memory. The
    // text seen by `visit` lives until it returns; `visit` must not change the table. A field
    // of another type throws FatalError.
    using TextVisitor = std::function<void(int number, std::string_view text)>;
    void scanText(int field, const TextVisitor& visit) const;

    // Fails for a value of another type than the field's. Writing the stored value again does
    // not touch the disk.
    StoreResult write(int number, int field, const FieldValue& value);
    // Several fields of one record in one transaction: either every value is stored or none.
    // Values equal to the stored ones are left out; when all are, the disk is not touched.
    struct FieldChange {
        int field;
        FieldValue value;
    };
    StoreResult writeFields(int number, const std::vector<FieldChange>& changes);
    // Appends a record with one value per field.
    StoreResult append(const std::vector<FieldValue>& values);
    // Several records changed or added in one transaction (another copy of the diary merged
    // in): either every change is stored or none, files and memory alike. A change with
    // `number` 0 appends a record with `values` (one per field); any other writes `changes` to
    // that record, each record at most once.
    struct RecordChange {
        int number = 0;
        std::vector<FieldChange> changes;
        std::vector<FieldValue> values;
    };
    StoreResult writeRecords(const std::vector<RecordChange>& records);
    // Deletes every record and shrinks both files.
    StoreResult clear();
    // Re-seals every value under a key from `password` (new salt, `params`); the empty text
    // removes the protection. One transaction, then both files are vacuumed.
    // `progress`, when given, hears how many of the records are re-sealed, as it goes.
    StoreResult setPassword(const std::string& password, const KdfParams& params,
                            const std::function<void(int done, int total)>& progress = {},
                            const DerivationWait& wait = {});
    // Whether `password` is this table's password (the empty text for an unprotected table).
    bool checkPassword(const std::string& password, const DerivationWait& wait = {}) const;
    // Writes all records, ordered ascending by a date-time or text field (ties in record
    // order), into a new pair at `target` with the same protection.
    StoreResult sortTo(const std::filesystem::path& target, int field) const;

    const std::optional<ProtectionMeta>& protection() const { return protection_; }

    // A copy of both files as they are at one moment into `tableTarget` and its companion beside
    // (new files), made through this table's own connection in runs between other uses of the
    // table (see PairCopy): changes made through the table meanwhile are carried into the copy.
    // The targets are not synced. Clearing the table or setting its password abandons the copy
    // (continueCopy then gives Abandoned), as does closing the table.
    StoreResult beginCopy(const std::filesystem::path& tableTarget);
    CopyProgress continueCopy(std::chrono::microseconds budget, std::string& error);
    void abandonCopy();
    bool copying() const { return copy_ != nullptr; }

  private:
    struct Cell {
        FieldValue value;                   // date-time and text fields
        std::optional<ValueDigest> digest;  // memo and byte-set fields; nothing when empty
    };

    StoredTable() = default;
    StoreResult load(const std::optional<std::string>& password, const DerivationWait& wait);
    // The steps of load(): the key of a protected pair (or the refusal of a password for an
    // unprotected one), the field list, the records with their fixed values checked against
    // the row fingerprints, and the fingerprints of the companion values.
    StoreResult unlock(const TableMeta& meta, const std::optional<std::string>& password,
                       const DerivationWait& wait);
    StoreResult loadFields();
    StoreResult loadRecords(const ValueCodec& codec, bool firstVersion);
    StoreResult loadDigests();
    // Brings a loaded pair of the first format version to the current one, inside the
    // transaction load() began: checks every companion value against its old fingerprint (a
    // protected one also by opening it), stores the record fingerprints, the new unprotected
    // value fingerprints and the new version in both files, and commits. A value that fails
    // its check gives open_error::kDamaged; any failure leaves both files as they were.
    StoreResult convertFirstVersion();
    // The last step of load(): reads the pair's generations and seal and checks them against
    // what was loaded, or, for a pair of a version without them, adds them (and the key check
    // of this version) in one transaction. See pair_stamp.h.
    StoreResult checkStamp(const TableMeta& meta);
    StoreResult addStamp();
    // Right after the key check: a pair whose key check was written with the seal must be of
    // the version that has it (anything else is an older pair's look put on by hand).
    StoreResult checkKeyCheckKind(const TableMeta& meta) const;
    // Inside the transaction of a conversion: this version's key check, version, generation and
    // seal for the loaded table; adoptNewStamp() takes them into memory after the commit.
    bool writeNewStamp();
    void adoptNewStamp();
    struct NewStamp {
        Generation generation;
        ValueDigest set{};
        std::optional<ProtectionMeta> protection;
    };
    std::optional<NewStamp> newStamp_;
    // The generations of both files (before the key is asked for: files of different moments are
    // told as such, not as a wrong password or damage).
    StoreResult readGenerations(const TableMeta& meta);
    // The record set of the loaded table under `key`, from the fingerprints in memory.
    ValueDigest recordSetFromMemory(const CipherKey* key) const;
    // Inside a change's transaction: the new seal (and, when `generation` differs from the
    // current one, the new generation in both files) for a table of `count` records whose
    // record set is `set`.
    bool storeStamp(const CipherKey* key, const Generation& generation, int count,
                    const ValueDigest& set);
    const Cell& cell(int number, int field) const {
        return cells_[static_cast<std::size_t>(number - 1) * fields_.size() + field];
    }
    Cell& cell(int number, int field) {
        return cells_[static_cast<std::size_t>(number - 1) * fields_.size() + field];
    }
    StoreResult failedChange(const std::string& what);
    // Whether the record already holds `value` in `field`.
    bool holds(int number, int field, const FieldValue& value, const ValueCodec& codec) const;
    // The values of record `number` as a row for storeFixedValues: the date-time and text
    // values from memory, the empty value for memo and byte-set fields.
    std::vector<FieldValue> fixedRow(int number) const;
    // Whether a memo or byte-set value read from an unprotected companion is the one its
    // fingerprint promises (and so, for text, well-formed UTF-8, as every write checks). A
    // protected value needs no such check: it opens only as it was sealed.
    bool plainValueIntact(int number, int field, const std::uint8_t* data, std::size_t size) const;
    void removeOrphanSuperJournals() const;
    void vacuum();

    std::filesystem::path path_;
    mutable SqliteConnection db_;
    std::vector<FieldDescriptor> fields_;
    std::vector<Cell> cells_;
    int count_ = 0;
    std::unique_ptr<CipherKey> key_;
    std::optional<ProtectionMeta> protection_;
    // The pair's identity and moment, the row fingerprint of every record, and the record set
    // the seal covers, as last committed.
    Bytes pairId_;
    Generation generation_;
    std::optional<Bytes> storedSeal_;  // from load() until the stamp is checked
    std::vector<ValueDigest> rowDigests_;
    ValueDigest recordSet_{};

    // For each companion field, the value last read or written, so that the editor writing
    // back the memo and the picture it was shown (on every keystroke) is recognised by a
    // compare instead of a fingerprint.
    struct RecentValue {
        int number = 0;
        Bytes plain;
    };
    mutable std::vector<RecentValue> recent_;
    void remember(int number, int field, const FieldValue& value) const;
    // The remembered value of `field` when it is that of record `number`, else nothing.
    const RecentValue* recentFor(int number, int field) const;
    void forgetRecent() const { recent_.clear(); }

    // Declared last, so that it is ended before the connection it reads from.
    std::unique_ptr<PairCopy> copy_;
};

}  // namespace ledgerleaf
