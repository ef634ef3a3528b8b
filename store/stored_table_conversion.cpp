// The conversion of a pair of the first format version, done once when it is opened.
#include <sodium.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "core/utf8_check.h"
#include "store/record_rows.h"
#include "store/sqlite_statement.h"
#include "store/stored_table.h"
#include "store/value_codec.h"

namespace ledgerleaf {

namespace {

// The fingerprint the first version kept of an unprotected companion value: unkeyed BLAKE2b.
ValueDigest firstVersionPlainDigest(const Bytes& plain) {
    ValueDigest out{};
    crypto_generichash(out.data(), out.size(), plain.data(), plain.size(), nullptr, 0);
    return out;
}

struct NewDigest {
    std::int64_t number;
    int position;
    ValueDigest digest;
};

}  // namespace

StoreResult StoredTable::convertFirstVersion() {
    SqliteConnection& db = db_;
    const ValueCodec codec(key_.get());
    auto failed = [this] {
        const int primary = db_.lastCode() & 0xff;
        const bool damage = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
        const std::string detail = db_.lastError();
        db_.rollback();
        removeOrphanSuperJournals();
        if (damage)
            return StoreResult::failure(open_error::kDamaged);
        return StoreResult::failure(std::string(open_error::kCannotConvert) +
                                    (detail.empty() ? "" : "：" + detail));
    };
    auto isDamaged = [this] {
        db_.rollback();
        removeOrphanSuperJournals();
        return StoreResult::failure(open_error::kDamaged);
    };
    // Whether the last change touched exactly one row: a step that finds fewer or more rows
    // than the loaded table promises means the files disagree with themselves.
    auto changedOne = [this] { return sqlite3_changes(db_.handle()) == 1; };

    // Every companion value against the fingerprint it was stored with; a protected value
    // must also open under the key. The unprotected fingerprints are made anew. The rows are
    // read from the table itself, which the checks at open have not looked at (only its index
    // took part in matching values to fingerprints): every row must name a record and a
    // companion field, come once, and together they must be exactly the fingerprinted values.
    std::vector<NewDigest> renewed;
    std::vector<bool> seen(cells_.size(), false);
    std::size_t fingerprinted = 0;
    for (const Cell& c : cells_)
        fingerprinted += c.digest ? 1 : 0;
    std::size_t rows = 0;
    {
        SqliteStatement st(db, "SELECT number, field, data FROM edt.vals");
        while (st.step()) {
            if (st.columnType(0) != SQLITE_INTEGER || st.columnType(1) != SQLITE_INTEGER)
                return isDamaged();
            const std::int64_t number = st.columnInt(0);
            const std::int64_t position = st.columnInt(1);
            if (number < 1 || number > count_ || position < 1 ||
                position > static_cast<std::int64_t>(fields_.size()))
                return isDamaged();
            const int field = static_cast<int>(position - 1);
            const FieldType type = fields_[static_cast<std::size_t>(field)].type;
            const std::size_t at = static_cast<std::size_t>(number - 1) * fields_.size() +
                                   static_cast<std::size_t>(field);
            if (!storedInCompanion(type) || seen[at])
                return isDamaged();
            seen[at] = true;
            ++rows;
            auto value = codec.read(st, 2, type, number, field + 1);
            if (!value)
                return isDamaged();
            if (const auto* text = std::get_if<std::string>(&*value); text && !isValidUtf8(*text))
                return isDamaged();
            Bytes plain = ValueCodec::plainBytes(*value);
            Cell& target = cell(static_cast<int>(number), field);
            const ValueDigest old =
                key_ ? codec.digest(plain, number, field + 1) : firstVersionPlainDigest(plain);
            const bool intact = target.digest && *target.digest == old;
            if (intact && !key_)
                renewed.push_back({number, field + 1, codec.digest(plain, number, field + 1)});
            CipherKey::wipe(plain);
            if (!intact)
                return isDamaged();
        }
        if (st.failed())
            return failed();
    }
    // A fingerprint whose value the table lacks (the row is gone while its index keeps it).
    if (rows != fingerprinted)
        return isDamaged();
    {
        SqliteStatement st(db,
                           "UPDATE edt.digests SET digest = ?1 WHERE number = ?2 AND field = ?3");
        for (const NewDigest& d : renewed) {
            st.reset();
            st.bindBlob(1, d.digest.data(), d.digest.size());
            st.bindInt(2, d.number);
            st.bindInt(3, d.position);
            if (!st.run())
                return failed();
            if (!changedOne())
                return isDamaged();
        }
    }

    // The records table anew, laid out as a new pair's, with the fingerprint of every record.
    std::string columns = "number";
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (!storedInCompanion(fields_[i].type))
            columns += ", " + recordColumn(static_cast<int>(i + 1));
    if (!db.exec(recordsTableSql("main.records_converted", fields_) + ";" +
                 "INSERT INTO main.records_converted(" + columns + ", " + kRowDigestColumn +
                 ") SELECT " + columns + ", x'' FROM main.records;" + "DROP TABLE main.records;" +
                 "ALTER TABLE main.records_converted RENAME TO records"))
        return failed();
    {
        // Every record loaded above, and only those, went over.
        SqliteStatement st(db, "SELECT count(*), min(number), max(number) FROM main.records");
        if (!st.step())
            return failed();
        if (st.columnInt(0) != count_ ||
            (count_ > 0 && (st.columnInt(1) != 1 || st.columnInt(2) != count_)))
            return isDamaged();
    }
    {
        SqliteStatement st(db, "UPDATE main.records SET " + std::string(kRowDigestColumn) +
                                   " = ?1 WHERE number = ?2");
        for (int number = 1; number <= count_; ++number) {
            const ValueDigest digest = codec.rowDigest(fields_, fixedRow(number), number);
            st.reset();
            st.bindBlob(1, digest.data(), digest.size());
            st.bindInt(2, number);
            if (!st.run())
                return failed();
            if (!changedOne())
                return isDamaged();
        }
    }

    for (const char* schema : {"main", "edt"}) {
        SqliteStatement st(
            db, std::string("UPDATE ") + schema + ".meta SET value = ?1 WHERE key = 'version'");
        st.bindInt(1, table_format::kVersion);
        if (!st.run())
            return failed();
        // The version row is found through the meta table's index; one that the index lacks
        // would be left at the old version in one file only.
        if (!changedOne())
            return isDamaged();
    }
    // The stamp is made from the renewed fingerprints; a failure below discards the table.
    for (const NewDigest& d : renewed)
        cell(static_cast<int>(d.number), d.position - 1).digest = d.digest;
    if (!writeNewStamp() || !db.commit())
        return failed();
    adoptNewStamp();
    return StoreResult::success();
}

}  // namespace ledgerleaf
