#include "store/plain_digest.h"

#include <bit>
#include <cstring>

namespace ledgerleaf {

namespace {

static_assert(std::endian::native == std::endian::little,
              "stored fingerprints read values as little-endian words");

using U64 = std::uint64_t;
using U128 = unsigned __int128;

// The words of one block: 1 KiB of the value, hashed with one key word per value word.
constexpr std::size_t kBlockWords = 128;
constexpr std::size_t kBlockBytes = kBlockWords * 8;

// A fixed, public key: the hash only has to be independent of the damage, not secret. Drawn
// from splitmix64 so that no word is small or repeats.
struct BlockKey {
    U64 words[kBlockWords];
};
constexpr BlockKey makeKey() {
    BlockKey key{};
    U64 state = 0x6c65646765726c65ULL;
    for (U64& word : key.words) {
        state += 0x9e3779b97f4a7c15ULL;
        U64 z = state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        word = z ^ (z >> 31);
    }
    return key;
}
constexpr BlockKey kKey = makeKey();

U64 load(const std::uint8_t* p) {
    U64 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The full product of two words folded to one: a strong, cheap mixing step.
U64 fold(U64 a, U64 b) {
    const U128 product = static_cast<U128>(a) * b;
    return static_cast<U64>(product) ^ static_cast<U64>(product >> 64);
}

// NH over `words` (even, at most kBlockWords) words: the sum, modulo 2^128, of the products of
// word pairs each offset by its key word. Two different blocks of equal length give equal sums
// with a chance of at most 2^-64 over the key. The products of neighbouring pairs go into two
// sums so that the multiplications do not wait for each other.
U128 blockHash(const std::uint8_t* p, std::size_t words) {
    U128 even = 0;
    U128 odd = 0;
    std::size_t i = 0;
    for (; i + 4 <= words; i += 4) {
        even += static_cast<U128>(load(p + 8 * i) + kKey.words[i]) *
                (load(p + 8 * i + 8) + kKey.words[i + 1]);
        odd += static_cast<U128>(load(p + 8 * i + 16) + kKey.words[i + 2]) *
               (load(p + 8 * i + 24) + kKey.words[i + 3]);
    }
    if (i < words)
        even += static_cast<U128>(load(p + 8 * i) + kKey.words[i]) *
                (load(p + 8 * i + 8) + kKey.words[i + 1]);
    return even + odd;
}

}  // namespace

ValueDigest plainDigest(const std::uint8_t* data, std::size_t size) {
    // Each 1 KiB block is hashed with NH (about 20 GB/s: one multiplication per 16 bytes, so a
    // search over every memo costs little more than reading them), and the block sums are
    // chained into two 64-bit states; the length goes in last, so values that differ only by
    // trailing zeros differ. Accidental damage goes unseen with a chance of about 2^-64.
    U64 first = 0x243f6a8885a308d3ULL;
    U64 second = 0x13198a2e03707344ULL;
    auto absorb = [&](U128 sum) {
        const U64 low = static_cast<U64>(sum);
        const U64 high = static_cast<U64>(sum >> 64);
        first = fold(first ^ low, high ^ 0xa4093822299f31d0ULL);
        second = fold(second ^ high, low ^ 0x082efa98ec4e6c89ULL);
    };
    const std::uint8_t* p = data;
    std::size_t left = size;
    while (left >= kBlockBytes) {
        absorb(blockHash(p, kBlockWords));
        p += kBlockBytes;
        left -= kBlockBytes;
    }
    // The rest, zero-padded to whole word pairs (an empty value gives one empty block).
    std::uint8_t tail[kBlockBytes];
    const std::size_t words = (left + 15) / 16 * 2;
    std::memset(tail, 0, words * 8);
    if (left)
        std::memcpy(tail, p, left);
    absorb(blockHash(tail, words));

    const U64 length = static_cast<U64>(size);
    const U64 h1 = fold(first ^ length, second ^ 0x452821e638d01377ULL);
    const U64 h2 = fold(second ^ length ^ 0xbe5466cf34e90c6cULL, first ^ 0xc0ac29b7c97c50ddULL);
    ValueDigest out{};
    for (int i = 0; i < 8; ++i) {
        out[i] = static_cast<std::uint8_t>(h1 >> (8 * i));
        out[8 + i] = static_cast<std::uint8_t>(h2 >> (8 * i));
    }
    return out;
}

}  // namespace ledgerleaf
