#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "store/backup_check.h"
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

struct RestoreCandidate {
    BackupEntry backup;
    PairCheck check;  // Sound, or NeedsPassword for a protected backup checked without one
};

// The newest backup listBackups trusts on `today` that checks whole (checkPairWhole) with
// `password`; without a password a protected backup that is sound as far as it can be seen
// counts too (its check says NeedsPassword). Nothing when none does.
std::optional<RestoreCandidate> newestSoundBackup(const std::filesystem::path& backupRoot,
                                                  double today,
                                                  const std::optional<std::string>& password);

// Puts the backup in place of the pair at `tableFile` (which must be closed), once it checked
// whole (checkPairWhole, with `password` for a protected backup): a backup that does not is
// never put in place, and nothing changes (the text says why). The pair that is
// there now, with its journals, is kept aside under the name "<file>.<asideWord>-<yyyymmdd-hhmmss>"
// (`now`; "损坏" for a damaged pair), never deleted. The backup's files are first written beside
// under temporary names ("<file>.partial") and synced, so a failure while copying leaves the
// pair untouched; only then is the pair put aside and the copies renamed into place. On failure
// what was renamed aside is put back where possible, no temporary file stays, and the text says
// what happened.
StoreResult restoreBackup(const BackupEntry& backup, const std::filesystem::path& tableFile,
                          double now, const std::string& asideWord = "损坏",
                          const std::optional<std::string>& password = std::nullopt);

// The user's sentence for a backup whose check failed.
std::string backupCheckText(const PairCheck& check);

}  // namespace ledgerleaf
