#include "store/backup_rotation.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "core/date_time.h"

namespace ledgerleaf {

namespace {

// Day 0 (1899-12-30) is a Saturday, so day 2 is a Monday.
long long weekOf(double day) {
    return static_cast<long long>(std::floor((day - 2) / 7));
}

long long monthOf(double day) {
    const DateTimeParts parts = toParts(day);
    return static_cast<long long>(parts.year) * 12 + parts.month;
}

long long dayOf(double day) {
    return static_cast<long long>(std::floor(day));
}

// Marks the newest backup of each of the `count` newest buckets (backups newest first); with
// `all`, every backup of those buckets.
void keepPerBucket(const std::vector<RotationItem>& backups, std::vector<bool>& keep, int count,
                   const std::function<long long(double)>& bucketOf, bool all) {
    std::set<long long> seen;
    for (std::size_t i = 0; i < backups.size(); ++i) {
        const long long bucket = bucketOf(backups[i].stamp.day);
        if (seen.count(bucket)) {
            if (all)
                keep[i] = true;
            continue;
        }
        if (static_cast<int>(seen.size()) >= count)
            continue;
        seen.insert(bucket);
        keep[i] = true;
    }
}

}  // namespace

std::uintmax_t backupBudgetFor(std::uintmax_t diaryBytes) {
    return 2 * diaryBytes + 50u * 1024 * 1024;
}

std::vector<RotationItem> backupsToKeep(std::vector<RotationItem> backups,
                                        const RotationPolicy& policy) {
    std::sort(backups.begin(), backups.end(), [](const RotationItem& a, const RotationItem& b) {
        return a.stamp.newerThan(b.stamp);
    });
    std::vector<bool> keep(backups.size(), false);
    keepPerBucket(backups, keep, policy.dailyDays, dayOf, true);
    keepPerBucket(backups, keep, policy.weeks, weekOf, false);
    keepPerBucket(backups, keep, policy.months, monthOf, false);

    std::vector<RotationItem> kept;
    std::uintmax_t total = 0;
    for (std::size_t i = 0; i < backups.size(); ++i) {
        if (!keep[i])
            continue;
        if (policy.budget && !kept.empty() && total + backups[i].bytes > policy.budget)
            break;  // this one and every older one would go over the budget
        total += backups[i].bytes;
        kept.push_back(backups[i]);
    }
    return kept;
}

}  // namespace ledgerleaf
