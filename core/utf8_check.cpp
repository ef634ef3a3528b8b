/*
 * Checks that a byte string is well-formed UTF-8. It walks the string one sequence at a time,
 * reading each sequence's length and limits from its lead byte, and skips runs of eight ASCII
 * bytes at once. The first bad byte ends the walk with false.
 */
#include "core/utf8_check.h"

#include <cstdint>
#include <cstring>

namespace ledgerleaf {

namespace {

bool continuation(unsigned char c) {
    // A continuation byte has the bit pattern 10xxxxxx, so it lies in 0x80 to 0xBF.
    return (c & 0xC0) == 0x80;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        // Runs of ASCII, eight bytes at a time.
        if (i + 8 <= n) {
            std::uint64_t word;
            // memcpy reads the eight bytes without needing an aligned load. The mask tests the top
            // bit of each byte, so the word is skipped only when all eight bytes are ASCII.
            std::memcpy(&word, p + i, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            ++i;
        } else if (lead >= 0xE1 && lead <= 0xEC && i + 2 < n && continuation(p[i + 1]) &&
                   continuation(p[i + 2])) {
            // A lead of E1 to EC followed by two continuation bytes needs no further range check,
            // so it takes this shortcut. A short or broken sequence with such a lead falls through
            // to the general three-byte branch and fails there.
            i += 3;  // most of the Chinese script: checked first
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            if (i + 1 >= n || !continuation(p[i + 1]))
                return false;
            i += 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            if (i + 2 >= n || !continuation(p[i + 1]) || !continuation(p[i + 2]))
                return false;
            // E0 80 80 would be a three-byte form of U+0000, so after E0 the second byte must be
            // A0 or above.
            if (lead == 0xE0 && p[i + 1] < 0xA0)
                return false;  // overlong
            if (lead == 0xED && p[i + 1] >= 0xA0)
                return false;  // surrogate
            i += 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            if (i + 3 >= n || !continuation(p[i + 1]) || !continuation(p[i + 2]) ||
                !continuation(p[i + 3]))
                return false;
            if (lead == 0xF0 && p[i + 1] < 0x90)
                return false;  // overlong
            if (lead == 0xF4 && p[i + 1] >= 0x90)
                return false;  // above U+10FFFF
            i += 4;
        } else {
            // C0, C1, F5 to FF and a lone continuation byte all end here.
            return false;
        }
    }
    return true;
}

}  // namespace ledgerleaf
