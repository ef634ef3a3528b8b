/*
 * Re-seals the backups one by one under a new password. Each backup's table is opened with the old
 * password and given the new one, and it then counts as kept. A backup that fails to open or fails
 * to re-seal has its whole folder deleted and counts as removed. The inner block closes the table
 * before any deletion happens.
 */
#include "store/backup_reseal.h"

#include <memory>
#include <optional>
#include <system_error>

#include "store/backup_folder.h"
#include "store/stored_table.h"

namespace ledgerleaf {

namespace fs = std::filesystem;

ResealOutcome resealBackups(const fs::path& backupRoot, const std::string& oldPassword,
                            const std::string& newPassword, const KdfParams& params,
                            const std::function<void(int, int)>& progress,
                            const DerivationWait& wait) {
    ResealOutcome outcome;
    const std::vector<BackupEntry> backups = listBackupFolders(backupRoot);
    for (std::size_t i = 0; i < backups.size(); ++i) {
        if (progress)
            progress(static_cast<int>(i), static_cast<int>(backups.size()));
        bool resealed = false;
        {
            std::unique_ptr<StoredTable> table;
            // An empty old password means the backup is opened with no password at all, as a
            // backup of an unprotected diary is.
            const auto password =
                oldPassword.empty() ? std::nullopt : std::optional<std::string>(oldPassword);
            if (StoredTable::open(backups[i].folder / "ledgerleaf.edb", password, table, wait))
                resealed = table->setPassword(newPassword, params, {}, wait).ok;
        }
        if (resealed) {
            ++outcome.kept;
        } else {
            std::error_code ec;
            fs::remove_all(backups[i].folder, ec);
            ++outcome.removed;
        }
    }
    return outcome;
}

}  // namespace ledgerleaf
