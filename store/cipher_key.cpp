/*
 * Keeps two 32-byte keys back to back in one block of libsodium guarded memory: an
 * XChaCha20-Poly1305 key stretched from a password and salt with Argon2id, then a keyed-BLAKE2b
 * key hashed from it under a fixed context text. The constructor is private, so a key exists only
 * through derive or copy, and seal, open and digest all use the block that derive filled. Sealed
 * values are laid out as nonce, ciphertext, tag. Sealing, opening and fingerprinting each put the
 * record number and field position into a 16-byte associated block, so a value is tied to the
 * place where it is stored.
 */
#include "store/cipher_key.h"

#include <sodium.h>

#include <cstring>
#include <new>

namespace ledgerleaf {

namespace {

// These are libsodium's XChaCha20-Poly1305 sizes: a 24-byte nonce and a 16-byte tag around each
// sealed value.
constexpr std::size_t kKeySize = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr std::size_t kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kTagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;
// The fingerprint key takes the same size, so memory_ holds 2 × 32 = 64 bytes.
static_assert(kKeySize == 32);

using Associated = std::array<std::uint8_t, 16>;

// "LLv1", the record number and the field position, little-endian.
Associated associatedData(std::int64_t number, int field) {
    // The 16 bytes are 4 tag bytes, 8 bytes of the number and 4 of the field. For number 5 and
    // field 2, bytes 4–11 are 05 00 … 00 and bytes 12–15 are 02 00 00 00.
    Associated ad{'L', 'L', 'v', '1'};
    for (int i = 0; i < 8; ++i)
        ad[4 + i] = static_cast<std::uint8_t>(number >> (8 * i));
    for (int i = 0; i < 4; ++i)
        ad[12 + i] = static_cast<std::uint8_t>(field >> (8 * i));
    return ad;
}

bool sodiumReady() {
    // sodium_init returns 1 when libsodium is already initialised, so calling this again on each
    // use is harmless.
    return sodium_init() >= 0;
}

}  // namespace

CipherKey::CipherKey() {
    // Both keys share one allocation. Failure throws, so every constructed object owns valid
    // memory.
    memory_ = static_cast<std::uint8_t*>(sodium_malloc(2 * kKeySize));
    if (!memory_)
        throw std::bad_alloc();
}

CipherKey::~CipherKey() {
    // sodium_free wipes the memory before releasing it.
    sodium_free(memory_);
}

std::unique_ptr<CipherKey> CipherKey::copy() const {
    std::unique_ptr<CipherKey> key(new CipherKey());
    // Both halves are copied, so the copy can seal, open and fingerprint like the original.
    std::memcpy(key->memory_, memory_, 2 * kKeySize);
    return key;
}

bool CipherKey::paramsAcceptable(const KdfParams& params) {
    return params.withinBound() && params.opsLimit >= crypto_pwhash_argon2id_OPSLIMIT_MIN &&
           params.opsLimit <= crypto_pwhash_argon2id_OPSLIMIT_MAX &&
           params.memLimit >= crypto_pwhash_argon2id_MEMLIMIT_MIN &&
           params.memLimit <= crypto_pwhash_argon2id_MEMLIMIT_MAX;
}

std::unique_ptr<CipherKey> CipherKey::derive(const std::string& password, const Bytes& salt,
                                             const KdfParams& params) {
    if (!sodiumReady() || salt.size() != crypto_pwhash_SALTBYTES || !paramsAcceptable(params))
        return nullptr;
    std::unique_ptr<CipherKey> key(new CipherKey());
    // On failure the unique_ptr frees the half-filled block, and sodium_free wipes it.
    if (crypto_pwhash(key->memory_, kKeySize, password.data(), password.size(), salt.data(),
                      params.opsLimit, params.memLimit, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return nullptr;
    // Hashing the cipher key under this text gives a fingerprint key that depends on the same
    // password and salt but differs from the cipher key. The `- 1` leaves out the terminating NUL.
    static const char kContext[] = "ledgerleaf value fingerprint";
    crypto_generichash(key->memory_ + kKeySize, kKeySize,
                       reinterpret_cast<const unsigned char*>(kContext), sizeof kContext - 1,
                       key->memory_, kKeySize);
    return key;
}

Bytes CipherKey::randomBytes(std::size_t size) {
    sodiumReady();
    Bytes out(size);
    randombytes_buf(out.data(), size);
    return out;
}

Bytes CipherKey::seal(const std::uint8_t* data, std::size_t size, std::int64_t number,
                      int field) const {
    const Associated ad = associatedData(number, field);
    Bytes out(kNonceSize + size + kTagSize);
    // The nonce goes first, where open reads it back. A 10-byte value becomes 24 + 10 + 16 = 50
    // bytes.
    randombytes_buf(out.data(), kNonceSize);
    unsigned long long written = 0;
    // The ciphertext and its tag follow the nonce. `written` comes back as size + 16.
    crypto_aead_xchacha20poly1305_ietf_encrypt(out.data() + kNonceSize, &written, data, size,
                                               ad.data(), ad.size(), nullptr, out.data(), memory_);
    out.resize(kNonceSize + written);
    return out;
}

std::optional<Bytes> CipherKey::open(const Bytes& sealed, std::int64_t number, int field) const {
    Bytes out;
    if (!open(sealed.data(), sealed.size(), number, field, out))
        return std::nullopt;
    return out;
}

bool CipherKey::open(const std::uint8_t* sealed, std::size_t size, std::int64_t number, int field,
                     Bytes& plain) const {
    plain.clear();
    // Anything shorter than 40 bytes cannot hold a nonce and a tag, so it is rejected before
    // decryption.
    if (size < kNonceSize + kTagSize)
        return false;
    const Associated ad = associatedData(number, field);
    // The room for the plaintext is the input less 40 bytes: 50 bytes in gives 10 out.
    plain.resize(size - kNonceSize - kTagSize);
    unsigned long long written = 0;
    // The tag covers the associated block, so a value opened under another record number or field
    // fails here just like altered bytes.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(plain.data(), &written, nullptr,
                                                   sealed + kNonceSize, size - kNonceSize,
                                                   ad.data(), ad.size(), sealed, memory_) != 0) {
        // Emptied so that a caller never gets bytes that failed the check.
        plain.clear();
        return false;
    }
    plain.resize(written);
    return true;
}

void CipherKey::wipe(Bytes& bytes) {
    if (!bytes.empty())
        sodium_memzero(bytes.data(), bytes.size());
}

ValueDigest CipherKey::digest(const std::uint8_t* data, std::size_t size, std::int64_t number,
                              int field) const {
    const Associated ad = associatedData(number, field);
    crypto_generichash_state state;
    crypto_generichash_init(&state, memory_ + kKeySize, kKeySize, 32);
    // The associated block is hashed before the value, so equal values in different records or
    // fields get different fingerprints.
    crypto_generichash_update(&state, ad.data(), ad.size());
    crypto_generichash_update(&state, data, size);
    ValueDigest out{};
    crypto_generichash_final(&state, out.data(), out.size());
    // The state was keyed with the fingerprint key, so it is zeroed before it leaves the stack.
    sodium_memzero(&state, sizeof state);
    return out;
}

}  // namespace ledgerleaf
