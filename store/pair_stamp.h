#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "store/field_descriptor.h"
#include "store/field_value.h"
#include "store/plain_digest.h"
#include "store/table_format.h"

namespace ledgerleaf {

class CipherKey;
class SqliteConnection;

// What ties the two files of a pair to one moment of one diary, and the record set to the
// field list.
//
// The generation: 16 bytes (an 8-byte counter, little-endian, then 8 random bytes), kept in the
// meta table of both files under kGenerationKey. Every commit that writes the table file gives
// it a new generation and writes the same into the companion in the same transaction; a commit
// that writes only the companion (a keystroke in a memo) leaves it as it is. So a table file
// and a companion that were not committed together carry different generations, even when the
// two sides of a sync each made the same number of commits.
//
// The seal: 32 bytes in the companion's meta table under kSealKey, a fingerprint over the pair
// id, the generation, the field list, the number of records, and the set of all record and
// value fingerprints. The set is kept as the XOR of one fingerprint per element, so that a
// commit updates it from the elements it changes instead of going over the whole table. For a
// protected pair every fingerprint here is keyed, so the seal cannot be made without the key: a
// deleted record, deleted value rows, a changed field list or rows brought from elsewhere show
// when the pair is opened. For an unprotected pair the fingerprints are unkeyed and the seal
// only catches changes made without renewing it.
namespace pair_stamp {
inline constexpr const char* kGenerationKey = "generation";
inline constexpr const char* kSealKey = "seal";
inline constexpr std::size_t kGenerationSize = 16;
}  // namespace pair_stamp

using Generation = Bytes;

// The generation that follows `current`: its counter plus one and fresh random bytes. Any
// value of the wrong size counts as counter 0.
Generation nextGeneration(const Generation& current);
// The counter part of a generation (0 for a value of the wrong size).
std::uint64_t generationCounter(const Generation& generation);

// The blob stored under `key` in `schema`.meta; nothing when there is none or it is no blob.
// False when the statement fails.
[[nodiscard]] bool readMetaBlob(SqliteConnection& db, const char* schema, const char* key,
                                std::optional<Bytes>& out);
// Writes (or replaces) the blob under `key` in `schema`.meta.
[[nodiscard]] bool writeMetaBlob(SqliteConnection& db, const char* schema, const char* key,
                                 const Bytes& value);
// Writes `generation` into the meta table of both files.
[[nodiscard]] bool writeGeneration(SqliteConnection& db, const Generation& generation);

// The set of record and value fingerprints of a table, as an XOR of one fingerprint per
// element. Adding an element twice removes it again.
class RecordSet {
  public:
    explicit RecordSet(const CipherKey* key) : key_(key) {}
    void clear() { sum_ = {}; }
    // A record's row fingerprint (of its date-time and text values).
    void toggleRow(std::int64_t number, const ValueDigest& rowDigest);
    // The fingerprint of a memo or byte-set value at field `position`.
    void toggleValue(std::int64_t number, int position, const ValueDigest& digest);
    const ValueDigest& sum() const { return sum_; }
    void setSum(const ValueDigest& sum) { sum_ = sum; }

  private:
    void toggle(std::uint8_t kind, std::int64_t number, int position, const ValueDigest& digest);
    const CipherKey* key_;
    ValueDigest sum_{};
};

// The seal of a pair in the given state.
ValueDigest pairSeal(const CipherKey* key, const Bytes& pairId, const Generation& generation,
                     const std::vector<FieldDescriptor>& fields, int recordCount,
                     const ValueDigest& recordSet);

// Whether the key check of a protected pair was written by a program that keeps the seal (see
// makeProtectionMeta): such a pair must carry a generation and a seal.
bool keyCheckRequiresSeal(const CipherKey& key, const ProtectionMeta& meta);

}  // namespace ledgerleaf

namespace ledgerleaf {

enum class SealCheck { Sound, Damaged, Failed };

// Inside a read transaction of `db` (the table file as "main", its companion attached): whether
// the two files are of one moment and the stored seal is that of the field list and the record
// and value fingerprints as they stand, under `key` (nothing for an unprotected pair). A pair
// of a version without the seal is Sound. Failed when a statement fails (the connection says
// why).
SealCheck checkPairSeal(SqliteConnection& db, const CipherKey* key);

}  // namespace ledgerleaf
