#include "store/key_derivation.h"

#include <chrono>
#include <future>

#include "store/cipher_key.h"

namespace ledgerleaf {

std::unique_ptr<CipherKey> deriveKey(const std::string& password, const Bytes& salt,
                                     const KdfParams& params, const DerivationWait& wait) {
    if (!wait)
        return CipherKey::derive(password, salt, params);
    // The worker gets its own copies: the caller's password and salt stay where they are.
    auto result = std::async(std::launch::async, [password, salt, params] {
        return CipherKey::derive(password, salt, params);
    });
    while (result.wait_for(std::chrono::milliseconds(kDerivationPollMilliseconds)) !=
           std::future_status::ready)
        wait();
    return result.get();
}

}  // namespace ledgerleaf
