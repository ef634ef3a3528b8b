// StoredTable::writeRecords: many records changed and added as one change, for a merge of
// another copy of the diary.
#include <set>

#include "core/utf8_check.h"
#include "store/record_rows.h"
#include "store/stored_table.h"
#include "store/value_codec.h"

namespace ledgerleaf {

namespace {

// Returns the first failure: a value that does not fit the field type, then text that is not valid
// UTF-8. Only the std::string alternative gets the UTF-8 check.
StoreResult checkValue(FieldType type, const FieldValue& value) {
    if (!valueFits(type, value))
        return StoreResult::failure("数据类型与字段不符");
    if (const auto* text = std::get_if<std::string>(&value); text && !isValidUtf8(*text))
        return StoreResult::failure(kNotUtf8Text);
    return StoreResult::success();
}

}  // namespace

// Works in three phases. It checks the whole batch first, then writes rows, fingerprints and the
// stamp in one transaction, and only after a successful commit updates generation_, recordSet_,
// cells_, rowDigests_ and count_. A failed transaction leaves all of those untouched.
StoreResult StoredTable::writeRecords(const std::vector<RecordChange>& records) {
    // Everything is checked before the transaction starts.
    std::set<int> numbers;
    for (const RecordChange& record : records) {
        // Number 0 means an append, which must give exactly one value per field, in field order.
        if (record.number == 0) {
            if (record.values.size() != fields_.size())
                return StoreResult::failure("字段数目不符");
            for (std::size_t i = 0; i < fields_.size(); ++i)
                if (StoreResult r = checkValue(fields_[i].type, record.values[i]); !r)
                    return r;
            continue;
        }
        // A change must name a loaded record, and each record at most once. Inside the transaction
        // the old row digest is read from rowDigests_, which is only updated after commit, so a
        // second change to the same record would toggle out a stale digest.
        if (record.number < 1 || record.number > count_ || !numbers.insert(record.number).second)
            return StoreResult::failure("记录号无效");
        std::set<int> changedFields;
        for (const FieldChange& change : record.changes) {
            // The field must exist and appear once per record. A repeated field would toggle the
            // same old cell fingerprint out twice, because cells are only updated after commit.
            if (change.field < 0 || std::size_t(change.field) >= fields_.size() ||
                !changedFields.insert(change.field).second)
                return StoreResult::failure("指定字段不存在");
            if (StoreResult r = checkValue(fields_[change.field].type, change.value); !r)
                return r;
        }
    }
    // An empty batch succeeds without a transaction, so the generation does not advance.
    if (records.empty())
        return StoreResult::success();

    const ValueCodec codec(key_.get());
    // The fingerprints the companion values get, per change: for an append one per field, for
    // a write one per changed field; and each record's row fingerprint afterwards.
    std::vector<std::vector<std::optional<ValueDigest>>> digests(records.size());
    std::vector<ValueDigest> rows(records.size());
    // A merge writes the table file: the pair moves to a new generation, and the seal follows
    // every record and value it adds or changes.
    const Generation generation = nextGeneration(generation_);
    RecordSet set(key_.get());
    int appended = count_;
    // Each run of the lambda resets set, appended and digests[r] from the committed state, so
    // nothing from an earlier run carries over.
    const bool stored = db_.transaction([&] {
        set.setSum(recordSet_);
        appended = count_;
        for (std::size_t r = 0; r < records.size(); ++r) {
            const RecordChange& record = records[r];
            digests[r].clear();
            if (record.number == 0) {
                // Appends are numbered after count_ in batch order. For example, with count_ 10
                // and two appends anywhere in the batch, they get 11 and 12.
                const int number = ++appended;
                if (!insertRecord(db_, fields_, codec, number, record.values, digests[r]))
                    return false;
                rows[r] = codec.rowDigest(fields_, record.values, number);
                set.toggleRow(number, rows[r]);
                // Only companion-stored fields yield a fingerprint; index i is field position i +
                // 1.
                for (std::size_t i = 0; i < digests[r].size(); ++i)
                    if (digests[r][i])
                        set.toggleValue(number, static_cast<int>(i + 1), *digests[r][i]);
                continue;
            }
            // Starts from the record's current fixed-column values, so unchanged fields keep their
            // values when the row is rewritten.
            std::vector<FieldValue> row = fixedRow(record.number);
            bool fixedChanged = false;
            digests[r].resize(record.changes.size());
            for (std::size_t i = 0; i < record.changes.size(); ++i) {
                const FieldChange& change = record.changes[i];
                const FieldType type = fields_[change.field].type;
                // Fixed-column changes are only gathered here and written once with
                // storeFixedValues after the loop.
                if (!storedInCompanion(type)) {
                    row[std::size_t(change.field)] = change.value;
                    fixedChanged = true;
                    continue;
                }
                if (!storeCompanionValue(db_, codec, record.number, change.field + 1, type,
                                         change.value, digests[r][i]))
                    return false;
                // The old fingerprint from memory is toggled first, then the new one. If
                // storeCompanionValue leaves digests[r][i] empty, only the old one is toggled.
                if (const auto& old = cell(record.number, change.field).digest)
                    set.toggleValue(record.number, change.field + 1, *old);
                if (digests[r][i])
                    set.toggleValue(record.number, change.field + 1, *digests[r][i]);
            }
            // A change that touches only companion values keeps the old row digest. The row digest
            // is recomputed only when a fixed column changed.
            const ValueDigest oldRow = rowDigests_[std::size_t(record.number - 1)];
            rows[r] = oldRow;
            if (fixedChanged) {
                if (!storeFixedValues(db_, fields_, codec, record.number, row))
                    return false;
                rows[r] = codec.rowDigest(fields_, row, record.number);
                set.toggleRow(record.number, oldRow);
                set.toggleRow(record.number, rows[r]);
            }
        }
        // The seal covers the new count (appended) and the new set sum. storeStamp writes the
        // generation only when it differs from generation_.
        return storeStamp(key_.get(), generation, appended, set.sum());
    });
    // Runs whether or not the transaction stored anything.
    forgetRecent();
    if (!stored)
        return failedChange("写入数据库失败");

    // Memory follows only once every value is on disk.
    generation_ = generation;
    recordSet_ = set.sum();
    // Records are applied in batch order, so pushed rows land at the numbers the transaction gave
    // them.
    for (std::size_t r = 0; r < records.size(); ++r) {
        const RecordChange& record = records[r];
        if (record.number == 0) {
            // Cells are kept row after row, one per field. A companion field keeps only its
            // fingerprint, and a fixed field keeps its value.
            for (std::size_t i = 0; i < fields_.size(); ++i) {
                Cell c;
                if (storedInCompanion(fields_[i].type))
                    c.digest = digests[r][i];
                else
                    c.value = record.values[i];
                cells_.push_back(std::move(c));
            }
            rowDigests_.push_back(rows[r]);
            ++count_;
            continue;
        }
        rowDigests_[std::size_t(record.number - 1)] = rows[r];
        for (std::size_t i = 0; i < record.changes.size(); ++i) {
            const FieldChange& change = record.changes[i];
            Cell& target = cell(record.number, change.field);
            if (storedInCompanion(fields_[change.field].type))
                target.digest = digests[r][i];
            else
                target.value = change.value;
        }
    }
    return StoreResult::success();
}

}  // namespace ledgerleaf
