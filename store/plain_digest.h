#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ledgerleaf {

// A fingerprint of a stored value, kept in memory so that writing an unchanged value is
// recognised without reading the stored bytes.
using ValueDigest = std::array<std::uint8_t, 32>;

// The unkeyed fingerprint used by unprotected tables: a fast 128-bit hash, cheap enough to check
// every value each time it is read. It guards against accidental change (damage, a torn
// write), not against someone who edits the file: an unprotected pair is plain SQLite anyway.
// The last 16 bytes of the result are zero.
ValueDigest plainDigest(const std::uint8_t* data, std::size_t size);

}  // namespace ledgerleaf
