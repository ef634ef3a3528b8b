/*
 * Counts the distinct calendar days in a backup that carry a non-empty memo. The table is opened
 * without a password, so a protected or unreadable backup gives nothing. A day is the floor of the
 * stored date value, so two records on one day count once.
 */
#include "store/backup_summary.h"

#include <cmath>
#include <memory>
#include <set>

#include "store/memo_database.h"
#include "store/stored_table.h"

namespace ledgerleaf {

std::optional<int> memoDaysInBackup(const BackupEntry& backup) {
    std::unique_ptr<StoredTable> table;
    if (!StoredTable::open(backup.folder / "ledgerleaf.edb", std::nullopt, table))
        return std::nullopt;
    const int memo = table->fieldIndex(kFieldMemo);
    const int date = table->fieldIndex(kFieldDate);
    if (memo < 0 || date < 0)
        return std::nullopt;
    // Days, not records: a day written twice counts once.
    std::set<double> days;
    // Records are numbered from 1 through recordCount, inclusive.
    for (int n = 1; n <= table->recordCount(); ++n)
        if (!table->isEmpty(n, memo))
            if (const double* d = std::get_if<double>(&table->fixedValue(n, date)))
                days.insert(std::floor(*d));
    return static_cast<int>(days.size());
}

}  // namespace ledgerleaf
