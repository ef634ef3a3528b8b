/*
 * Looks up every row of a schema's sqlite_schema in kAllowed for the file, checking type, table
 * and origin, then checks each table that passed for generated columns.
 */
#include "store/pair_schema.h"

#include <sqlite3.h>

#include <string_view>
#include <vector>

#include "store/sqlite_connection.h"
#include "store/sqlite_statement.h"

namespace ledgerleaf {

namespace {

const pair_schema::Object* allowed(pair_schema::File file, std::string_view name) {
    for (const auto& object : pair_schema::kAllowed)
        if (object.file == file && name == object.name)
            return &object;
    return nullptr;
}

// Generated columns show as hidden columns (2 or 3) in table_xinfo; a plain table has none.
bool plainColumns(SqliteConnection& db, const std::string& schema, const std::string& table,
                  bool& readable) {
    SqliteStatement st(db, "SELECT count(*) FROM pragma_table_xinfo(?1, ?2) WHERE hidden <> 0");
    st.bindText(1, table);
    st.bindText(2, schema);
    // No row or a failed step leaves readable false, which the caller turns into Unreadable rather
    // than Foreign.
    readable = st.step();
    return readable && st.columnInt(0) == 0;
}

}  // namespace

SchemaVerdict judgePairSchema(SqliteConnection& db, const std::string& schema,
                              pair_schema::File file) {
    SqliteStatement st(
        db, "SELECT type, name, tbl_name, sql IS NULL FROM \"" + schema + "\".sqlite_schema");
    bool intact = true;
    bool sawMeta = false;
    std::vector<std::string> tables;
    while (st.step()) {
        const std::string type = st.columnText(0);
        const std::string name = st.columnText(1);
        // Counted even when that row is not allowed, so a meta of the wrong shape judges Foreign,
        // not NotOurs.
        sawMeta = sawMeta || name == "meta";
        const pair_schema::Object* object = allowed(file, name);
        // sql is NULL only for indexes SQLite made for a key; an index with its own statement, or
        // a table without one, is not ours.
        const bool made = st.columnInt(3) != 0;
        if (!object || type != object->type || st.columnText(2) != object->table ||
            made != (type == "index")) {
            intact = false;
            continue;
        }
        if (type == "table")
            tables.push_back(name);
    }
    // Order of verdicts: a failed read beats everything, then a missing meta, then any foreign
    // object.
    if (st.failed())
        return SchemaVerdict::Unreadable;
    if (!sawMeta)
        return SchemaVerdict::NotOurs;
    if (!intact)
        return SchemaVerdict::Foreign;
    for (const std::string& table : tables) {
        bool readable = false;
        if (!plainColumns(db, schema, table, readable))
            return readable ? SchemaVerdict::Foreign : SchemaVerdict::Unreadable;
    }
    return SchemaVerdict::Intact;
}

}  // namespace ledgerleaf
