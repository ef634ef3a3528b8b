/*
 * Makes and checks the seal that ties both files of a pair to one state: a generation written into
 * both meta tables, the field list, the record count and an order-free sum over per-row and
 * per-value digests. RecordSet folds a hash of each element into its sum by XOR; pairSeal
 * serializes all parts and hashes them, keyed when a CipherKey is given, with plain
 * crypto_generichash otherwise. checkPairSeal rebuilds the sum from the stored digests and
 * compares it with the stored seal.
 */
#include "store/pair_stamp.h"

#include <sodium.h>
#include <sqlite3.h>

#include <algorithm>
#include <string>

#include "store/cipher_key.h"
#include "store/sqlite_connection.h"
#include "store/sqlite_statement.h"

namespace ledgerleaf {

namespace {

// The record number and field position under which a keyed seal is made; no record has the
// number 0, and the key check is sealed, not fingerprinted, so nothing else is made with them.
constexpr int kSealField = -1;
constexpr int kElementField = -2;

// Little-endian, low `bytes` bytes only: put(out, 0x0102, 2) appends 0x02 then 0x01.
void put(Bytes& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void putBytes(Bytes& out, const std::uint8_t* data, std::size_t size) {
    put(out, size, 8);
    out.insert(out.end(), data, data + size);
}

// With a key, a keyed digest under record 0 and `field`; without, an unkeyed generic hash filling
// the digest.
ValueDigest fingerprint(const CipherKey* key, const Bytes& material, int field) {
    if (key)
        return key->digest(material.data(), material.size(), 0, field);
    ValueDigest out{};
    crypto_generichash(out.data(), out.size(), material.data(), material.size(), nullptr, 0);
    return out;
}

}  // namespace

std::uint64_t generationCounter(const Generation& generation) {
    // A generation of any other size counts as 0, so the next one starts at counter 1.
    if (generation.size() != pair_stamp::kGenerationSize)
        return 0;
    std::uint64_t counter = 0;
    for (int i = 0; i < 8; ++i)
        counter |= std::uint64_t{generation[static_cast<std::size_t>(i)]} << (8 * i);
    return counter;
}

// Counter plus one in the first 8 bytes, then random bytes up to kGenerationSize: after a counter
// of 5 the new generation holds 6.
Generation nextGeneration(const Generation& current) {
    Generation next;
    put(next, generationCounter(current) + 1, 8);
    const Bytes random = CipherKey::randomBytes(pair_stamp::kGenerationSize - 8);
    next.insert(next.end(), random.begin(), random.end());
    return next;
}

bool readMetaBlob(SqliteConnection& db, const char* schema, const char* key,
                  std::optional<Bytes>& out) {
    // Cleared first: a missing row or a value that is not a blob leaves it empty while the call
    // still succeeds.
    out.reset();
    SqliteStatement st(db, std::string("SELECT value FROM ") + schema + ".meta WHERE key = ?1");
    if (!st.prepared())
        return false;
    st.bindText(1, key);
    if (st.step() && st.columnType(0) == SQLITE_BLOB)
        out = st.columnBlob(0);
    return !st.failed();
}

bool writeMetaBlob(SqliteConnection& db, const char* schema, const char* key, const Bytes& value) {
    SqliteStatement st(db, std::string("INSERT INTO ") + schema +
                               ".meta(key, value) VALUES (?1, ?2)"
                               " ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    st.bindText(1, key);
    st.bindBlob(2, value);
    return st.run();
}

// Main first, then the companion; a failure after the first write leaves two different
// generations, which checkPairSeal reports as Damaged.
bool writeGeneration(SqliteConnection& db, const Generation& generation) {
    return writeMetaBlob(db, "main", pair_stamp::kGenerationKey, generation) &&
           writeMetaBlob(db, table_format::kCompanion, pair_stamp::kGenerationKey, generation);
}

// Rows use kind 'r' and position 0, values 'v', so a row and a value with the same number and
// digest give different elements.
void RecordSet::toggleRow(std::int64_t number, const ValueDigest& rowDigest) {
    toggle('r', number, 0, rowDigest);
}

void RecordSet::toggleValue(std::int64_t number, int position, const ValueDigest& digest) {
    toggle('v', number, position, digest);
}

void RecordSet::toggle(std::uint8_t kind, std::int64_t number, int position,
                       const ValueDigest& digest) {
    // kind, number, position, fingerprint: 45 bytes on the stack, hashed in one call.
    std::uint8_t material[1 + 8 + 4 + 32];
    material[0] = kind;
    for (int i = 0; i < 8; ++i)
        material[1 + i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(number) >> (8 * i));
    for (int i = 0; i < 4; ++i)
        material[9 + i] =
            static_cast<std::uint8_t>(static_cast<std::uint32_t>(position) >> (8 * i));
    std::copy(digest.begin(), digest.end(), material + 13);
    ValueDigest element{};
    if (key_)
        element = key_->digest(material, sizeof material, 0, kElementField);
    else
        crypto_generichash(element.data(), element.size(), material, sizeof material, nullptr, 0);
    // XOR makes the sum independent of order, and a second toggle of the same element cancels it:
    // toggling A, B, A leaves just B.
    for (std::size_t i = 0; i < sum_.size(); ++i)
        sum_[i] ^= element[i];
}

ValueDigest pairSeal(const CipherKey* key, const Bytes& pairId, const Generation& generation,
                     const std::vector<FieldDescriptor>& fields, int recordCount,
                     const ValueDigest& recordSet) {
    // The tag, without its closing zero, opens the material and sets the seal's input apart from
    // other hashed data.
    static const char kTag[] = "ledgerleaf pair seal";
    Bytes material(kTag, kTag + sizeof kTag - 1);
    putBytes(material, pairId.data(), pairId.size());
    putBytes(material, generation.data(), generation.size());
    // Field count, then for each field its 1-based position, type, maximum length and name, so
    // renaming or reordering a field changes the hashed material.
    put(material, fields.size(), 4);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        put(material, i + 1, 4);
        put(material, static_cast<std::uint32_t>(fields[i].type), 4);
        put(material, static_cast<std::uint32_t>(fields[i].maxLength), 4);
        putBytes(material, reinterpret_cast<const std::uint8_t*>(fields[i].name.data()),
                 fields[i].name.size());
    }
    put(material, static_cast<std::uint64_t>(recordCount), 8);
    material.insert(material.end(), recordSet.begin(), recordSet.end());
    return fingerprint(key, material, kSealField);
}

// True only when the key opens the stored key check and it reads exactly kKeyCheckText; a wrong
// key or a failed open gives false.
bool keyCheckRequiresSeal(const CipherKey& key, const ProtectionMeta& meta) {
    const auto plain = key.open(meta.keyCheck, 0, table_format::kSealedKeyCheckField);
    const std::string check = table_format::kKeyCheckText;
    return plain && std::string(plain->begin(), plain->end()) == check;
}

}  // namespace ledgerleaf

namespace ledgerleaf {

SealCheck checkPairSeal(SqliteConnection& db, const CipherKey* key) {
    const std::string edt = table_format::kCompanion;
    TableMeta meta;
    if (!readTableMeta(db, meta))
        return SealCheck::Failed;
    // Pairs of an older format version carry no seal and pass as Sound.
    if (meta.version < table_format::kVersion)
        return SealCheck::Sound;
    std::optional<Bytes> tableGeneration;
    std::optional<Bytes> companionGeneration;
    std::optional<Bytes> seal;
    if (!readMetaBlob(db, "main", pair_stamp::kGenerationKey, tableGeneration) ||
        !readMetaBlob(db, edt.c_str(), pair_stamp::kGenerationKey, companionGeneration) ||
        !readMetaBlob(db, edt.c_str(), pair_stamp::kSealKey, seal))
        return SealCheck::Failed;
    // Read errors gave Failed; a missing or differing generation, or no seal at all, is Damaged.
    if (!tableGeneration || tableGeneration != companionGeneration || !seal)
        return SealCheck::Damaged;

    std::vector<FieldDescriptor> fields;
    {
        SqliteStatement st(db, "SELECT name, type, max_length FROM main.fields ORDER BY position");
        while (st.step())
            fields.push_back({st.columnText(0), static_cast<FieldType>(st.columnInt(1)),
                              static_cast<int>(st.columnInt(2))});
        if (st.failed())
            return SealCheck::Failed;
    }
    RecordSet set(key);
    int count = 0;
    // A digest blob of another size than ValueDigest makes the pair Damaged, not Failed.
    const auto digestOf = [](const SqliteStatement& st, int column, ValueDigest& out) {
        const auto bytes = st.columnBlobView(column);
        if (bytes.size() != out.size())
            return false;
        std::copy(bytes.begin(), bytes.end(), out.begin());
        return true;
    };
    {
        SqliteStatement st(db, "SELECT number, digest FROM main.records ORDER BY number");
        while (st.step()) {
            ValueDigest digest{};
            if (!digestOf(st, 1, digest))
                return SealCheck::Damaged;
            set.toggleRow(st.columnInt(0), digest);
            ++count;
        }
        if (st.failed())
            return SealCheck::Failed;
    }
    {
        // The digests need no ORDER BY, since the XOR sum is the same in any order.
        SqliteStatement st(db, "SELECT number, field, digest FROM " + edt + ".digests");
        while (st.step()) {
            ValueDigest digest{};
            if (!digestOf(st, 2, digest))
                return SealCheck::Damaged;
            set.toggleValue(st.columnInt(0), static_cast<int>(st.columnInt(1)), digest);
        }
        if (st.failed())
            return SealCheck::Failed;
    }
    // Recomputed with the stored generation and compared byte for byte; a stored seal of another
    // length never matches.
    const ValueDigest expected =
        pairSeal(key, meta.pairId, *tableGeneration, fields, count, set.sum());
    return seal->size() == expected.size() &&
                   std::equal(expected.begin(), expected.end(), seal->begin())
               ? SealCheck::Sound
               : SealCheck::Damaged;
}

}  // namespace ledgerleaf
