#pragma once

#include <cstdint>
#include <vector>

#include "store/backup_folder.h"

namespace ledgerleaf {

// How many backups are kept, and within what space.
struct RotationPolicy {
    int dailyDays = 7;  // every backup of the 7 newest days that have one
    int weeks = 4;      // the newest backup of each of the 4 newest weeks (Monday to Sunday)
    int months = 12;    // the newest backup of each of the 12 newest calendar months
    std::uintmax_t budget = 0;  // bytes all kept backups may take together; 0: no limit
};

// Twice the diary's size plus 50 MB.
std::uintmax_t backupBudgetFor(std::uintmax_t diaryBytes);

struct RotationItem {
    BackupStamp stamp;
    std::uintmax_t bytes = 0;
};

// Which backups to keep: the union of the three tiers of `policy`; then, newest first, as long
// as they fit the budget together (the oldest are dropped first). The newest backup is always
// kept. The result is newest first. A pure function: it looks at nothing but its arguments.
std::vector<RotationItem> backupsToKeep(std::vector<RotationItem> backups,
                                        const RotationPolicy& policy);

}  // namespace ledgerleaf
