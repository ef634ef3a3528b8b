#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "store/backup_folder.h"
#include "store/store_result.h"

namespace ledgerleaf {

enum class PairCondition {
    Readable,  // opens (a protected pair: everything up to the password is sound)
    Damaged,   // not a readable pair: damaged, foreign bytes, missing or mismatched companion
    Missing,   // no table file at all
    Other,     // cannot be judged now (locked, no access, newer format): leave it alone
    // Both files are sound but do not belong together: they are of different moments (or of
    // two diaries), as while a sync has brought only one of them. Neither is damaged.
    Unmatched,
};

// Looks at a closed pair without a password: a protected pair is checked as far as it can be
// without its key. Opens read-write, as the diary's own open does.
PairCondition inspectPair(const std::filesystem::path& tableFile);

// The newest backup under `backupRoot` whose pair is readable; nothing when none is.
std::optional<BackupEntry> newestReadableBackup(const std::filesystem::path& backupRoot);

// Puts the backup in place of the pair at `tableFile` (which must be closed). The pair that is
// there now, with its journals, is kept aside under the name "<file>.<asideWord>-<yyyymmdd-hhmmss>"
// (`now`; "损坏" for a damaged pair), never deleted. The backup's files are first written beside
// under temporary names ("<file>.partial") and synced, so a failure while copying leaves the
// pair untouched; only then is the pair put aside and the copies renamed into place. On failure
// what was renamed aside is put back where possible, no temporary file stays, and the text says
// what happened.
StoreResult restoreBackup(const BackupEntry& backup, const std::filesystem::path& tableFile,
                          double now, const std::string& asideWord = "损坏");

}  // namespace ledgerleaf
