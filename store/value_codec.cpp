/*
 * Turns field values into the form stored in SQLite and back, and computes their fingerprints.
 * With a key, every value is sealed as a blob bound to its record number and field position, and
 * digests are keyed the same way. Without a key, values keep native SQLite types and digests are
 * plain. plainBytes and fromPlainBytes give the one byte form that sealing, digests and rowDigest
 * all share.
 */
#include "store/value_codec.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "store/sqlite_statement.h"

namespace ledgerleaf {

// A date-time is never empty; only zero-length text or byte sets are.
bool isEmptyValue(const FieldValue& value) {
    if (const auto* text = std::get_if<std::string>(&value))
        return text->empty();
    if (const auto* bytes = std::get_if<Bytes>(&value))
        return bytes->empty();
    return false;
}

// Compares byte for byte, reading text chars as unsigned so that UTF-8 bytes above 0x7F match; a
// date-time value never matches.
bool hasBytes(const FieldValue& value, const Bytes& bytes) {
    if (const auto* text = std::get_if<std::string>(&value))
        return text->size() == bytes.size() &&
               std::equal(text->begin(), text->end(), bytes.begin(),
                          [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
    if (const auto* data = std::get_if<Bytes>(&value))
        return *data == bytes;
    return false;
}

// The double's bits are written least significant byte first, whatever the host order: 1.0 (bits
// 0x3FF0000000000000) becomes 00 00 00 00 00 00 F0 3F.
Bytes ValueCodec::plainBytes(const FieldValue& value) {
    if (const auto* day = std::get_if<double>(&value)) {
        const auto bits = std::bit_cast<std::uint64_t>(*day);
        Bytes out(8);
        for (int i = 0; i < 8; ++i)
            out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
        return out;
    }
    if (const auto* text = std::get_if<std::string>(&value))
        return Bytes(text->begin(), text->end());
    return std::get<Bytes>(value);
}

// Inverse of plainBytes; a date-time whose byte form is not exactly 8 bytes is rejected as damaged
// rather than padded.
std::optional<FieldValue> ValueCodec::fromPlainBytes(FieldType type, Bytes bytes) {
    switch (type) {
        case FieldType::DateTime: {
            if (bytes.size() != 8)
                return std::nullopt;
            std::uint64_t bits = 0;
            for (int i = 0; i < 8; ++i)
                bits |= std::uint64_t{bytes[i]} << (8 * i);
            return std::bit_cast<double>(bits);
        }
        case FieldType::Text:
        case FieldType::Memo:
            return std::string(bytes.begin(), bytes.end());
        case FieldType::ByteSet:
            return FieldValue(std::move(bytes));
    }
    return std::nullopt;
}

void ValueCodec::bind(SqliteStatement& st, int index, const FieldValue& value, FieldType type,
                      std::int64_t number, int field) const {
    // With a key every type is stored as a sealed blob whatever its field type; number and field
    // are passed to seal, and read() hands the same pair to open.
    if (key_) {
        st.bindBlob(index, key_->seal(plainBytes(value), number, field));
        return;
    }
    switch (type) {
        case FieldType::DateTime:
            st.bindDouble(index, std::get<double>(value));
            break;
        case FieldType::Text:
        case FieldType::Memo:
            st.bindText(index, std::get<std::string>(value));
            break;
        case FieldType::ByteSet:
            st.bindBlob(index, std::get<Bytes>(value));
            break;
    }
}

std::optional<FieldValue> ValueCodec::read(const SqliteStatement& st, int column, FieldType type,
                                           std::int64_t number, int field) const {
    // Text and memo go through readText; its view may point into the local buffer, so it is copied
    // into a string before the buffer goes out of scope.
    if (type == FieldType::Text || type == FieldType::Memo) {
        Bytes buffer;
        const auto text = readText(st, column, number, field, buffer);
        if (!text)
            return std::nullopt;
        return std::string(*text);
    }
    const int storage = st.columnType(column);
    if (key_) {
        if (storage != SQLITE_BLOB)
            return std::nullopt;
        auto plain = key_->open(st.columnBlob(column), number, field);
        if (!plain)
            return std::nullopt;
        return fromPlainBytes(type, std::move(*plain));
    }
    switch (type) {
        case FieldType::DateTime:
            // Integer storage is accepted as well as float and is read back as a double.
            if (storage != SQLITE_FLOAT && storage != SQLITE_INTEGER)
                return std::nullopt;
            return st.columnDouble(column);
        case FieldType::Text:
        case FieldType::Memo:
            return std::nullopt;  // taken above
        case FieldType::ByteSet:
            if (storage != SQLITE_BLOB)
                return std::nullopt;
            return FieldValue(st.columnBlob(column));
    }
    return std::nullopt;
}

// With a key the returned view refers to `buffer`, so it must not outlive it or be kept past the
// buffer's next use; no copy is made here.
std::optional<std::string_view> ValueCodec::readText(const SqliteStatement& st, int column,
                                                     std::int64_t number, int field,
                                                     Bytes& buffer) const {
    const int storage = st.columnType(column);
    if (key_) {
        if (storage != SQLITE_BLOB)
            return std::nullopt;
        const auto sealed = st.columnBlobView(column);
        if (!key_->open(sealed.data(), sealed.size(), number, field, buffer))
            return std::nullopt;
        return std::string_view(reinterpret_cast<const char*>(buffer.data()), buffer.size());
    }
    if (storage != SQLITE_TEXT)
        return std::nullopt;
    return st.columnTextView(column);
}

// Fields stored in the companion are left out, so this covers only the values in the records row.
ValueDigest ValueCodec::rowDigest(const std::vector<FieldDescriptor>& fields,
                                  const std::vector<FieldValue>& values,
                                  std::int64_t number) const {
    // The record number, then each value as its position, its length and its plain bytes.
    Bytes row;
    auto put = [&row](std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            row.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    put(static_cast<std::uint64_t>(number), 8);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (storedInCompanion(fields[i].type))
            continue;
        const Bytes plain = plainBytes(values[i]);
        // The length prefix keeps field boundaries distinct: "ab","c" and "a","bc" give different
        // bytes. Record 3 with one date-time at position 1 gives 8 + 4 + 8 + 8 = 28 bytes.
        put(i + 1, 4);
        put(plain.size(), 8);
        row.insert(row.end(), plain.begin(), plain.end());
    }
    // Digested under field 0, a position no real field uses, then the buffer of plain values is
    // wiped.
    ValueDigest out = digest(row, number, 0);
    CipherKey::wipe(row);
    return out;
}

ValueDigest ValueCodec::digest(const Bytes& plain, std::int64_t number, int field) const {
    if (key_)
        return key_->digest(plain.data(), plain.size(), number, field);
    // Unkeyed digests ignore number and field, so equal values in different cells of an
    // unprotected table get equal digests.
    return plainDigest(plain.data(), plain.size());
}

}  // namespace ledgerleaf

namespace ledgerleaf {

// Text and byte sets are digested in place without a copy; a date-time goes through its 8-byte
// form, giving the same result as digesting plainBytes(value).
ValueDigest ValueCodec::digest(const FieldValue& value, std::int64_t number, int field) const {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    if (const auto* text = std::get_if<std::string>(&value)) {
        data = reinterpret_cast<const std::uint8_t*>(text->data());
        size = text->size();
    } else if (const auto* bytes = std::get_if<Bytes>(&value)) {
        data = bytes->data();
        size = bytes->size();
    } else {
        return digest(plainBytes(value), number, field);
    }
    if (key_)
        return key_->digest(data, size, number, field);
    return plainDigest(data, size);
}

}  // namespace ledgerleaf
