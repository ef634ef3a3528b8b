#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/field_descriptor.h"
#include "store/value_codec.h"

namespace ledgerleaf {

class SqliteConnection;

// Row-level writes shared by the open table and the table writer. Each runs inside the
// caller's transaction. Positions are 1-based field positions.

// The SELECT/INSERT column of a date-time or text field in main.records.
std::string recordColumn(int position);

// The column of main.records holding the fingerprint of the record's date-time and text values.
inline constexpr const char* kRowDigestColumn = "digest";

// The CREATE TABLE statement of the records table `name` (schema-qualified) for these fields.
std::string recordsTableSql(const std::string& name, const std::vector<FieldDescriptor>& fields);

// Overwrites the date-time and text values of record `number` (one value per field; memo and
// byte-set entries are ignored) and their fingerprint.
bool storeFixedValues(SqliteConnection& db, const std::vector<FieldDescriptor>& fields,
                      const ValueCodec& codec, std::int64_t number,
                      const std::vector<FieldValue>& values);

// Stores a memo or byte-set value of record `number`, or removes it when it is empty. On
// success `digest` holds the new fingerprint (nothing for an empty value).
bool storeCompanionValue(SqliteConnection& db, const ValueCodec& codec, std::int64_t number,
                         int position, FieldType type, const FieldValue& value,
                         std::optional<ValueDigest>& digest);

// Appends record `number` with one value per field. `digests` gets one entry per field.
bool insertRecord(SqliteConnection& db, const std::vector<FieldDescriptor>& fields,
                  const ValueCodec& codec, std::int64_t number,
                  const std::vector<FieldValue>& values,
                  std::vector<std::optional<ValueDigest>>& digests);

}  // namespace ledgerleaf
