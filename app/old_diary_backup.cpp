#include "app/old_diary_backup.h"

#include "app/app_services.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "store/backup_writer.h"

namespace ledgerleaf {

void backupOldDiaryBeforeUpgrade(const AppServices& services) {
    const auto oldTable = services.programDir / "memo.edb";
    if (pathExists(services.programDir / "ledgerleaf.edb") || !pathExists(oldTable) ||
        !pathExists(services.programDir / "memo.edt"))
        return;
    BackupRequest request;
    request.tableFile = oldTable;
    request.backupRoot = backupRootOf(services.programDir);
    request.now = services.clock.now();
    request.baseName = "memo";
    request.computer = services.computerName;
    request.rotate = false;
    // A failed copy does not stop the upgrade: it writes a new pair beside the old files and
    // never changes them, so the old diary stays whole either way.
    (void)writeBackup(request);
}

}  // namespace ledgerleaf
