// The generation and the seal of an open pair: read and checked when it is opened, added to a
// pair of an older version, and renewed inside every change (see pair_stamp.h).
#include <sqlite3.h>

#include <algorithm>

#include "store/sqlite_statement.h"
#include "store/stored_table.h"
#include "store/value_codec.h"

namespace ledgerleaf {

namespace {

StoreResult damaged() {
    return StoreResult::failure(open_error::kDamaged);
}

}  // namespace

StoreResult StoredTable::readGenerations(const TableMeta& meta) {
    std::optional<Bytes> table;
    std::optional<Bytes> companion;
    if (!readMetaBlob(db_, "main", pair_stamp::kGenerationKey, table) ||
        !readMetaBlob(db_, table_format::kCompanion, pair_stamp::kGenerationKey, companion) ||
        !readMetaBlob(db_, table_format::kCompanion, pair_stamp::kSealKey, storedSeal_))
        return StoreResult::failure(std::string(open_error::kCannotOpen) + "：" + db_.lastError());
    pairId_ = meta.pairId;
    if (meta.version < table_format::kVersion) {
        // Written before the generations existed: whatever such rows hold is replaced when the
        // pair gets its stamp.
        storedSeal_.reset();
        return StoreResult::success();
    }
    const auto wellFormed = [](const std::optional<Bytes>& g) {
        return g && g->size() == pair_stamp::kGenerationSize;
    };
    if (!wellFormed(table) || !wellFormed(companion) || !storedSeal_ ||
        storedSeal_->size() != ValueDigest().size())
        return damaged();
    // Both files are sound as far as this; they simply were not committed together.
    if (*table != *companion)
        return StoreResult::failure(open_error::kDifferentMoments);
    generation_ = *table;
    return StoreResult::success();
}

ValueDigest StoredTable::recordSetFromMemory(const CipherKey* key) const {
    RecordSet set(key);
    for (int number = 1; number <= count_; ++number) {
        set.toggleRow(number, rowDigests_[static_cast<std::size_t>(number - 1)]);
        for (std::size_t i = 0; i < fields_.size(); ++i)
            if (const auto& digest = cell(number, static_cast<int>(i)).digest)
                set.toggleValue(number, static_cast<int>(i + 1), *digest);
    }
    return set.sum();
}

StoreResult StoredTable::checkKeyCheckKind(const TableMeta& meta) const {
    // The key check tells which kind of program last set the password: one that keeps the seal
    // never leaves a pair without it, so such a pair that comes as an older version has been
    // rolled back by hand.
    if (!key_)
        return StoreResult::success();
    const bool sealedKeyCheck = keyCheckRequiresSeal(*key_, *protection_);
    if (sealedKeyCheck != (meta.version >= table_format::kVersion))
        return damaged();
    return StoreResult::success();
}

StoreResult StoredTable::checkStamp(const TableMeta& meta) {
    if (meta.version < table_format::kFingerprintVersion)
        return StoreResult::success();  // stamped by its conversion
    if (meta.version < table_format::kVersion)
        return addStamp();
    recordSet_ = recordSetFromMemory(key_.get());
    const ValueDigest expected =
        pairSeal(key_.get(), pairId_, generation_, fields_, count_, recordSet_);
    if (!std::equal(expected.begin(), expected.end(), storedSeal_->begin()))
        return damaged();
    storedSeal_.reset();
    return StoreResult::success();
}

bool StoredTable::writeNewStamp() {
    NewStamp stamp;
    stamp.generation = nextGeneration(generation_);
    stamp.set = recordSetFromMemory(key_.get());
    stamp.protection = protection_;
    if (stamp.protection) {
        // The same key, its check sealed as this version seals it.
        const std::string check = table_format::kKeyCheckText;
        stamp.protection->keyCheck =
            key_->seal(reinterpret_cast<const std::uint8_t*>(check.data()), check.size(), 0,
                       table_format::kSealedKeyCheckField);
        if (!writeProtectionMeta(db_, stamp.protection))
            return false;
    }
    for (const char* schema : {"main", table_format::kCompanion}) {
        SqliteStatement st(
            db_, std::string("UPDATE ") + schema + ".meta SET value = ?1 WHERE key = 'version'");
        st.bindInt(1, table_format::kVersion);
        if (!st.run())
            return false;
    }
    if (!storeStamp(key_.get(), stamp.generation, count_, stamp.set))
        return false;
    newStamp_ = std::move(stamp);
    return true;
}

void StoredTable::adoptNewStamp() {
    generation_ = newStamp_->generation;
    recordSet_ = newStamp_->set;
    protection_ = std::move(newStamp_->protection);
    newStamp_.reset();
}

StoreResult StoredTable::addStamp() {
    if (!db_.transaction([&] { return writeNewStamp(); })) {
        const int primary = db_.lastCode() & 0xff;
        const bool damage = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
        const std::string detail = db_.lastError();
        db_.rollback();
        removeOrphanSuperJournals();
        if (damage)
            return damaged();
        return StoreResult::failure(std::string(open_error::kCannotConvert) +
                                    (detail.empty() ? "" : "：" + detail));
    }
    adoptNewStamp();
    return StoreResult::success();
}

bool StoredTable::storeStamp(const CipherKey* key, const Generation& generation, int count,
                             const ValueDigest& set) {
    if (generation != generation_ && !writeGeneration(db_, generation))
        return false;
    const ValueDigest seal = pairSeal(key, pairId_, generation, fields_, count, set);
    return writeMetaBlob(db_, table_format::kCompanion, pair_stamp::kSealKey,
                         Bytes(seal.begin(), seal.end()));
}

}  // namespace ledgerleaf
