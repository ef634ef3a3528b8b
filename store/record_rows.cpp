/*
 * Writes one record of a two-file pair. Date-time and text values go into numbered columns of
 * main.records, together with a fingerprint of the whole row. Memo and byte-set values each go
 * into their own row of edt.vals, with a matching fingerprint row in edt.digests. In every
 * function, storedInCompanion decides both which placeholders the SQL gets and which values are
 * bound, in the same field order, so each pair of loops must stay in step. Each function returns
 * false at the first failed statement and leaves the rollback to the caller.
 */
#include "store/record_rows.h"

#include "store/sqlite_connection.h"
#include "store/sqlite_statement.h"

namespace ledgerleaf {

// Position 3 gives "f3". Callers pass field index i as i + 1.
std::string recordColumn(int position) {
    return "f" + std::to_string(position);
}

// A companion-stored field gets no column, so column numbers can skip. For example, with the
// second of three fields in the companion, the fixed columns are f1 and f3.
std::string recordsTableSql(const std::string& name, const std::vector<FieldDescriptor>& fields) {
    std::string sql = "CREATE TABLE " + name + "(number INTEGER PRIMARY KEY, " +
                      std::string(kRowDigestColumn) + " BLOB NOT NULL";
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (!storedInCompanion(fields[i].type))
            sql += ", " + recordColumn(static_cast<int>(i + 1));
    return sql + ")";
}

bool storeFixedValues(SqliteConnection& db, const std::vector<FieldDescriptor>& fields,
                      const ValueCodec& codec, std::int64_t number,
                      const std::vector<FieldValue>& values) {
    // Parameter ?1 is the fingerprint, the fixed columns take ?2 onward, and WHERE takes the next
    // one. For example, two fixed fields give ?2, ?3 and "WHERE number = ?4".
    std::string sql = "UPDATE main.records SET " + std::string(kRowDigestColumn) + " = ?1";
    int parameter = 1;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (!storedInCompanion(fields[i].type))
            sql +=
                ", " + recordColumn(static_cast<int>(i + 1)) + " = ?" + std::to_string(++parameter);
    sql += " WHERE number = ?" + std::to_string(++parameter);
    SqliteStatement st(db, sql);
    const ValueDigest digest = codec.rowDigest(fields, values, number);
    st.bindBlob(1, digest.data(), digest.size());
    // Reset so that binding hands out the same numbers the SQL loop used.
    parameter = 1;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (!storedInCompanion(fields[i].type))
            codec.bind(st, ++parameter, values[i], fields[i].type, number, static_cast<int>(i + 1));
    st.bindInt(++parameter, number);
    return st.run();
}

bool storeCompanionValue(SqliteConnection& db, const ValueCodec& codec, std::int64_t number,
                         int position, FieldType type, const FieldValue& value,
                         std::optional<ValueDigest>& digest) {
    // An empty value removes both its data row and its fingerprint row. Deleting rows that are not
    // there still succeeds, so clearing an already empty value returns true.
    if (isEmptyValue(value)) {
        SqliteStatement data(db, "DELETE FROM edt.vals WHERE number = ?1 AND field = ?2");
        SqliteStatement print(db, "DELETE FROM edt.digests WHERE number = ?1 AND field = ?2");
        for (SqliteStatement* st : {&data, &print}) {
            st->bindInt(1, number);
            st->bindInt(2, position);
            if (!st->run())
                return false;
        }
        digest.reset();
        return true;
    }
    // The conflict clause on (number, field) lets the same statement add a value or replace one.
    SqliteStatement data(db,
                         "INSERT INTO edt.vals(number, field, data) VALUES (?1, ?2, ?3)"
                         " ON CONFLICT(number, field) DO UPDATE SET data = excluded.data");
    data.bindInt(1, number);
    data.bindInt(2, position);
    codec.bind(data, 3, value, type, number, position);
    if (!data.run())
        return false;
    // The fingerprint is written only after the data succeeds. `digest` is assigned only once both
    // writes have succeeded, so after a failure it keeps whatever it held before.
    const ValueDigest d = codec.digest(value, number, position);
    SqliteStatement print(db,
                          "INSERT INTO edt.digests(number, field, digest) VALUES (?1, ?2, ?3)"
                          " ON CONFLICT(number, field) DO UPDATE SET digest = excluded.digest");
    print.bindInt(1, number);
    print.bindInt(2, position);
    print.bindBlob(3, d.data(), d.size());
    if (!print.run())
        return false;
    digest = d;
    return true;
}

bool insertRecord(SqliteConnection& db, const std::vector<FieldDescriptor>& fields,
                  const ValueCodec& codec, std::int64_t number,
                  const std::vector<FieldValue>& values,
                  std::vector<std::optional<ValueDigest>>& digests) {
    // A count mismatch fails before any SQL is prepared.
    if (values.size() != fields.size())
        return false;
    std::string columns = "number, " + std::string(kRowDigestColumn);
    std::string params = "?1, ?2";
    int parameter = 2;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (storedInCompanion(fields[i].type))
            continue;
        columns += ", " + recordColumn(static_cast<int>(i + 1));
        params += ", ?" + std::to_string(++parameter);
    }
    SqliteStatement record(db, "INSERT INTO main.records(" + columns + ") VALUES (" + params + ")");
    record.bindInt(1, number);
    const ValueDigest rowDigest = codec.rowDigest(fields, values, number);
    record.bindBlob(2, rowDigest.data(), rowDigest.size());
    parameter = 2;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (storedInCompanion(fields[i].type))
            continue;
        codec.bind(record, ++parameter, values[i], fields[i].type, number, static_cast<int>(i + 1));
    }
    if (!record.run())
        return false;

    // Fixed fields and empty companion values keep nullopt. If a companion write fails partway,
    // the entries already filled stay filled.
    digests.assign(fields.size(), std::nullopt);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!storedInCompanion(fields[i].type))
            continue;
        if (!storeCompanionValue(db, codec, number, static_cast<int>(i + 1), fields[i].type,
                                 values[i], digests[i]))
            return false;
    }
    return true;
}

}  // namespace ledgerleaf
