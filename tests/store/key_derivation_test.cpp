// Keys derived on a worker while the caller waits (so that a window can show the progress).
#include "store/key_derivation.h"

#include <gtest/gtest.h>

#include "store/cipher_key.h"
#include "store/table_format.h"
#include "store_fixture.h"

namespace ledgerleaf::test {
namespace {

// The program's own cost: far longer than one of the waits' polls on any PC.
const KdfParams kNoticeableCost = KdfParams::standard();

TEST(KeyDerivation, AWaitedDerivationGivesTheKeyOfADirectOne) {
    const Bytes salt = CipherKey::randomBytes(CipherKey::kSaltSize);
    int waits = 0;
    const auto waited = deriveKey("秘密", salt, kNoticeableCost, [&] { ++waits; });
    const auto direct = CipherKey::derive("秘密", salt, kNoticeableCost);
    ASSERT_TRUE(waited);
    ASSERT_TRUE(direct);
    EXPECT_GT(waits, 0) << "the caller never waited: the key was derived on its own thread";
    const Bytes plain = bytesOf("今天下雪了");
    EXPECT_EQ(waited->open(direct->seal(plain, 7, 2), 7, 2), plain);
    // Settings beyond the bound give no key, waited for or not.
    EXPECT_FALSE(deriveKey("秘密", salt, {KdfParams::kMostPasses + 1, 8u << 10}, [] {}));
}

TEST(KeyDerivation, TheFacilityWaitsForEveryKeyItDerives) {
    TempDir dir;
    RecordFacility facility(dir.path(), kNoticeableCost);
    MemoDatabase db(facility, dir.path());
    ASSERT_TRUE(db.db_create());
    ASSERT_TRUE(db.db_open());
    ASSERT_TRUE(db.add_day(40000, "第一天", Bytes{}, ""));
    int waits = 0;
    const auto waited = [&](const std::function<bool()>& step) {
        waits = 0;
        DerivationWaitScope scope(facility, [&] { ++waits; });
        const bool ok = step();
        return ok && waits > 0;
    };
    EXPECT_TRUE(waited([&] { return facility.set_password("秘密").ok; })) << "set_password";
    EXPECT_TRUE(waited([&] { return facility.check_password("ledgerleaf", "秘密").ok; }))
        << "check_password on the open diary";
    db.close_all();
    EXPECT_TRUE(waited([&] { return facility.check_password("ledgerleaf", "秘密").ok; }))
        << "check_password on the closed pair";
    EXPECT_TRUE(waited([&] {
        return facility.open("ledgerleaf", std::nullopt, "错的").error ==
               open_error::kWrongPassword;
    })) << "open with a wrong password";
    EXPECT_TRUE(waited([&] { return db.db_open("秘密"); })) << "open";
    // Outside the scope the facility derives on the calling thread again.
    EXPECT_FALSE(facility.derivation_wait());
    ASSERT_TRUE(db.find_day(40000));
    EXPECT_EQ(db.read_memo(), "第一天");
}

}  // namespace
}  // namespace ledgerleaf::test
