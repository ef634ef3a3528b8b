#pragma once

#include <functional>
#include <memory>
#include <string>

#include "store/field_value.h"
#include "store/kdf_params.h"

namespace ledgerleaf {

class CipherKey;

// What the calling thread does while a key is derived on a worker thread: it is called again
// and again (about every kDerivationPollMilliseconds) until the key is ready, so that a user
// interface can keep a progress window painted. It must not use the table the key is derived for.
using DerivationWait = std::function<void()>;

inline constexpr int kDerivationPollMilliseconds = 20;

// CipherKey::derive; with a `wait`, the derivation runs on a worker thread of its own and the
// calling thread waits in `wait`. Nothing when the derivation fails (as CipherKey::derive).
std::unique_ptr<CipherKey> deriveKey(const std::string& password, const Bytes& salt,
                                     const KdfParams& params, const DerivationWait& wait);

}  // namespace ledgerleaf
