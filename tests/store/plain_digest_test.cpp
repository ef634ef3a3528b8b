#include "store/plain_digest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace ledgerleaf {
namespace {

std::vector<std::uint8_t> pattern(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
    return bytes;
}

std::string hex(const ValueDigest& digest) {
    std::string out;
    char two[3];
    for (std::size_t i = 0; i < 16; ++i) {
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        out += two;
    }
    return out;
}

// The fingerprints are stored in the diary's files, which move between computers: every build
// (Linux, Windows) must compute the same ones. These were computed by the Linux build that
// introduced them; sizes around the word, pair and 1 KiB block edges.
TEST(PlainDigestTest, EveryBuildComputesTheStoredFingerprints) {
    const struct {
        std::size_t size;
        const char* digest;
    } cases[] = {
        {0, "1a267de23670da9fcbf017274d726202"},    {1, "6f82079cdc5ca1f6dacf25bf115f35fd"},
        {15, "d56650e737b4b4127cb67cd150946b05"},   {16, "ec984c7aa0c12a316006d72171038265"},
        {17, "980d1af977f0634374415776a2622491"},   {1023, "a271665d1506fd87fb8ed4beccd12a31"},
        {1024, "ce51bf36f7578e612bcdbe1ab26039af"}, {1025, "bee0d4b3b2976ab4af91fd698a4f99ad"},
        {3000, "c468a4a6aa38b29f4d3e0fd44d2f5ce7"},
    };
    for (const auto& c : cases) {
        const auto bytes = pattern(c.size);
        const ValueDigest digest = plainDigest(bytes.data(), bytes.size());
        EXPECT_EQ(hex(digest), c.digest) << c.size << " bytes";
        EXPECT_EQ(ValueDigest{}[16], digest[16]);
    }
}

// Damage the fingerprint must see: one flipped bit anywhere, a trailing zero byte added or cut,
// two blocks swapped.
TEST(PlainDigestTest, SmallChangesChangeTheFingerprint) {
    const auto original = pattern(2500);
    const ValueDigest before = plainDigest(original.data(), original.size());
    for (std::size_t at : {std::size_t(0), std::size_t(7), std::size_t(1023), std::size_t(1024),
                           std::size_t(2499)}) {
        auto changed = original;
        changed[at] ^= 0x01;
        EXPECT_NE(plainDigest(changed.data(), changed.size()), before) << "bit at " << at;
    }
    auto longer = original;
    longer.push_back(0);
    EXPECT_NE(plainDigest(longer.data(), longer.size()), before);
    EXPECT_NE(plainDigest(original.data(), original.size() - 1), before);
    // pattern() repeats every 256 bytes: blocks that differ are needed here.
    std::vector<std::uint8_t> swapped(2048);
    for (std::size_t i = 0; i < swapped.size(); ++i)
        swapped[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    const ValueDigest unswapped = plainDigest(swapped.data(), swapped.size());
    std::swap_ranges(swapped.begin(), swapped.begin() + 1024, swapped.begin() + 1024);
    EXPECT_NE(plainDigest(swapped.data(), swapped.size()), unswapped);
}

}  // namespace
}  // namespace ledgerleaf
