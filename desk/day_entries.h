#pragma once

#include <QDate>
#include <QString>
#include <string>
#include <unordered_map>

namespace ledgerleaf {

class MemoDatabase;

// The days of the diary that hold an entry (a memo or a picture), kept from the in-memory record
// summary so that the calendar can mark its cells without reading anything; rebuilt after every
// change of the records.
class DayEntries {
  public:
    struct Entry {
        int number = 0;  // the day's record, the one find_day finds
        bool memo = false;
        bool picture = false;
        bool valid() const { return memo || picture; }
    };

    explicit DayEntries(MemoDatabase& db) : db_(db) {}

    // Rescans the record summary (no memo or picture is read).
    void rebuild();

    // The entry of a day; nothing when the day has no valid record.
    const Entry* find(QDate date) const;
    // Every day's first record by day number, also those without memo and picture.
    const std::unordered_map<int, Entry>& all() const { return entries_; }

    // The memo of an entry, read from the diary; the record cursor is left where it stood.
    std::string readMemo(const Entry& entry);

    // The lines a day's tooltip adds: the start of its memo and "(有图片)"; empty for a day
    // without an entry.
    QString previewOn(QDate date);

    // Days since 1899-12-30, the date-time value of the day's start.
    static int dayNumber(QDate date);
    static QDate dateOf(int dayNumber);

  private:
    MemoDatabase& db_;
    std::unordered_map<int, Entry> entries_;
};

}  // namespace ledgerleaf
