#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "store/field_value.h"
#include "store/kdf_params.h"
#include "store/store_result.h"

namespace ledgerleaf {

class SqliteConnection;
class CipherKey;

// The layout of a table pair.
//
// NAME.edb (schema "main"):
//   meta(key, value)     format tag, format version, pair id, generation, and for a protected
//                        table the Argon2id salt and parameters and a sealed key check
//   fields(position, name, type, max_length)
//   records(number, digest, f<position>...)   one column per date-time or text field, and the
//                        fingerprint of the record's date-time and text values
// NAME.edt (attached as schema "edt"):
//   meta(key, value)     format tag, format version, pair id and generation (equal to the
//                        .edb's), and the seal over the field list and the record set
//   vals(number, field, data)         memo and byte-set values; no row for an empty value
//   digests(number, field, digest)    the fingerprint of every stored value (small, read at open)
//
// Version 1 had no records.digest, and an unprotected companion's fingerprints were unkeyed
// BLAKE2b; version 2 had no generation and no seal. A pair of an older version is converted
// when it is opened (see StoredTable).
namespace table_format {
inline constexpr const char* kTableTag = "ledgerleaf-table";
inline constexpr const char* kCompanionTag = "ledgerleaf-companion";
// Version 3 adds the generation and the seal (see pair_stamp.h).
inline constexpr int kVersion = 3;
// The first version with the record fingerprints.
inline constexpr int kFingerprintVersion = 2;
// The oldest version this program still opens (and converts).
inline constexpr int kFirstVersion = 1;
inline constexpr const char* kCompanion = "edt";
inline constexpr const char* kKeyCheckText = "ledgerleaf key check";
// The field position the key check is sealed under (as record 0): kSealedKeyCheckField by a
// program that keeps the pair's seal, 0 by one before it. A pair whose key check needs the
// newer position must carry a seal, so a sealed pair cannot pass for an older one.
inline constexpr int kSealedKeyCheckField = 1;
}  // namespace table_format

struct ProtectionMeta {
    Bytes salt;
    KdfParams params;
    Bytes keyCheck;  // kKeyCheckText sealed as record 0, field kSealedKeyCheckField (or 0)
};

struct TableMeta {
    int version = 0;
    Bytes pairId;
    std::optional<ProtectionMeta> protection;
};

// The companion file of a table file: the same path with the extension ".edt".
std::filesystem::path companionPath(const std::filesystem::path& tableFile);
// SQLite's rollback journal of a file.
std::filesystem::path journalPath(const std::filesystem::path& file);
// Whether a rollback journal lies beside the table file or its companion.
bool journalLeft(const std::filesystem::path& tableFile);
// The super-journals ("NAME.edb-mj...") a change across the table file and its companion wrote
// beside them, found in the table file's folder.
std::vector<std::filesystem::path> superJournals(const std::filesystem::path& tableFile);

// Reads and checks the meta table of the table file (schema "main"): it must carry this
// format's tag and a version this program knows. Reads only.
StoreResult readTableMeta(SqliteConnection& db, TableMeta& out);
// Reads and checks the companion's meta table; its pair id must equal `pairId` and its version
// the table file's `version` (a companion of another version than its table is damage).
StoreResult checkCompanionMeta(SqliteConnection& db, const Bytes& pairId, int version);

// Protection for a new key: a fresh salt is expected in `salt`; the key check is made here.
ProtectionMeta makeProtectionMeta(const CipherKey& key, Bytes salt, const KdfParams& params);
// Whether `key` opens the key check (as written by this program or an older one).
bool keyMatches(const CipherKey& key, const ProtectionMeta& meta);
// Writes the protection rows of the meta table (removing them when `meta` is empty).
bool writeProtectionMeta(SqliteConnection& db, const std::optional<ProtectionMeta>& meta);

// Texts of the open failures.
namespace open_error {
inline constexpr const char* kMissingFile = "数据库文件不存在";
inline constexpr const char* kMissingCompanion = "数据库的配套文件(.edt)不存在";
inline constexpr const char* kNotADatabase = "不是本程序的数据库文件";
inline constexpr const char* kTooNew = "数据库文件的格式版本比本程序新，无法打开";
inline constexpr const char* kDamaged = "数据库文件已损坏";
inline constexpr const char* kPairMismatch = "数据库文件与配套文件(.edt)不匹配";
// Both files are sound but were not committed together (their generations differ): one of
// them is of another moment, typically while a sync client has brought only one of them.
inline constexpr const char* kDifferentMoments = "数据库文件与配套文件(.edt)来自不同的时刻";
inline constexpr const char* kWrongPassword = "密码错误";
inline constexpr const char* kNotProtected = "数据库未加密，不能使用密码打开";
inline constexpr const char* kAlreadyOpen = "该数据库已经打开";
inline constexpr const char* kCannotOpen = "无法打开数据库文件";
// A pair of an older format whose conversion failed; it is left as it was.
inline constexpr const char* kCannotConvert = "无法把数据库文件转换为新的格式（文件未改动）";
}  // namespace open_error

}  // namespace ledgerleaf
