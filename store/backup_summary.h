#pragma once

#include <optional>

#include "store/backup_folder.h"

namespace ledgerleaf {

// How many days of a backup carry a memo, read without changing the backup. Nothing when the
// backup is protected (its contents are sealed and no password is at hand) or does not open.
std::optional<int> memoDaysInBackup(const BackupEntry& backup);

}  // namespace ledgerleaf
