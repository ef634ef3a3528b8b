#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "store/kdf_params.h"
#include "store/key_derivation.h"

namespace ledgerleaf {

struct [[nodiscard]] ResealOutcome {
    int kept = 0;     // backups now sealed under the new password
    int removed = 0;  // backups that could not be re-sealed and were removed
};

// After the diary's password was set or changed to `newPassword` (not empty): every backup
// under `backupRoot` is opened with `oldPassword` (the empty text for backups of an unprotected
// diary) and re-sealed under the new password, so no backup is weaker than the diary and the
// old password opens none. A backup that does not open with the old password or cannot be
// re-sealed is removed. `progress` (may be empty) is called before each backup with its index
// and the count. With a `wait`, each key is derived on a worker (see deriveKey).
ResealOutcome resealBackups(const std::filesystem::path& backupRoot, const std::string& oldPassword,
                            const std::string& newPassword, const KdfParams& params,
                            const std::function<void(int index, int count)>& progress = {},
                            const DerivationWait& wait = {});

}  // namespace ledgerleaf
