#pragma once

#include <string>

namespace ledgerleaf {

class SqliteConnection;

// What the schema of each file of a table pair may hold: exactly the program's own tables and
// the indexes SQLite makes for their keys. A trigger, a view, another table or index, or one of
// ours in another shape is not from this program: whoever could write to the folder put it
// there, or the file is damaged. (The connections never run triggers or views; this says so
// before anything of the pair is used, and keeps such a file from being copied into backups.)
//
// To add a table to the format, add its row here (and the row of each index SQLite makes for
// it: "sqlite_autoindex_<table>_<n>" for a PRIMARY KEY or UNIQUE that is not the rowid).
namespace pair_schema {

enum class File { Table, Companion };

struct Object {
    File file;
    const char* type;  // "table" or "index"
    const char* name;
    const char* table;  // the table an index belongs to; a table's own name
};

inline constexpr Object kAllowed[] = {
    {File::Table, "table", "meta", "meta"},
    {File::Table, "index", "sqlite_autoindex_meta_1", "meta"},
    {File::Table, "table", "fields", "fields"},
    {File::Table, "table", "records", "records"},
    {File::Companion, "table", "meta", "meta"},
    {File::Companion, "index", "sqlite_autoindex_meta_1", "meta"},
    {File::Companion, "table", "vals", "vals"},
    {File::Companion, "index", "sqlite_autoindex_vals_1", "vals"},
    {File::Companion, "table", "digests", "digests"},
};

}  // namespace pair_schema

enum class SchemaVerdict {
    Intact,      // only objects of kAllowed, as the program makes them
    Foreign,     // anything else: damage
    Unreadable,  // the schema could not be read; the connection's lastCode() says why
    NotOurs,     // nothing at all is named "meta": a file of another program, said as such by
                 // reading the meta table
};

// Judges the schema `schema` ("main", "edt", ...) of the connection: Intact when it holds only
// objects that kAllowed lists for `file`, each of its listed type and table, the indexes as
// SQLite made them (no statement of their own) and the tables without generated columns.
// Objects of the list that are missing are not judged here: reading the pair finds them.
[[nodiscard]] SchemaVerdict judgePairSchema(SqliteConnection& db, const std::string& schema,
                                            pair_schema::File file);

}  // namespace ledgerleaf
