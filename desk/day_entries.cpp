#include "desk/day_entries.h"

#include <cmath>

#include "core/date_time.h"
#include "desk/entry_preview.h"
#include "store/memo_database.h"

namespace ledgerleaf {
namespace {

const QDate kDayZero(1899, 12, 30);

}  // namespace

int DayEntries::dayNumber(QDate date) {
    return int(kDayZero.daysTo(date));
}

QDate DayEntries::dateOf(int dayNumber) {
    return kDayZero.addDays(dayNumber);
}

void DayEntries::rebuild() {
    entries_.clear();
    entries_.reserve(std::size_t(db_.record_count()));
    // The first record of a day is the one the desk loads and saves; only it counts, so a day
    // whose first record is empty stays in the map, without memo and picture.
    db_.for_each_summary([&](const RecordSummary& r) {
        entries_.try_emplace(int(std::floor(datePart(r.date))),
                             Entry{r.number, !r.memoEmpty, !r.pictureEmpty});
    });
}

const DayEntries::Entry* DayEntries::find(QDate date) const {
    const auto it = entries_.find(dayNumber(date));
    return it == entries_.end() || !it->second.valid() ? nullptr : &it->second;
}

std::string DayEntries::readMemo(const Entry& entry) {
    if (!entry.memo)
        return {};
    const int before = db_.record_number();
    db_.go_to_record(entry.number);
    std::string memo = db_.read_memo();
    db_.go_to_record(before);
    return memo;
}

QString DayEntries::previewOn(QDate date) {
    const Entry* entry = find(date);
    if (!entry)
        return {};
    return entryPreview(QString::fromStdString(readMemo(*entry)), entry->picture);
}

}  // namespace ledgerleaf
