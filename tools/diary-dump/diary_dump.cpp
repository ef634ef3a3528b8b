// Prints what a diary folder stores per day, for checks that drive the real program from
// outside and want to see where its words landed.
#include <cstdio>
#include <string>

#include "core/date_time.h"
#include "core/utf8_path.h"
#include "store/memo_database.h"
#include "store/record_facility.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: diary-dump FOLDER\n");
        return 2;
    }
    const std::filesystem::path dir = ledgerleaf::pathFromUtf8(argv[1]);
    ledgerleaf::RecordFacility facility(dir);
    ledgerleaf::MemoDatabase db(facility, dir);
    if (!db.db_open()) {
        std::fprintf(stderr, "diary-dump: cannot open the diary in %s\n", argv[1]);
        return 1;
    }
    int records = 0;
    db.for_each_memo([&](const ledgerleaf::RecordSummary& r, std::string_view memo) {
        std::string shown;
        for (const char c : memo) {
            if (c == '\n')
                shown += "\\n";
            else if (c != '\r')
                shown += c;
        }
        const ledgerleaf::DateTimeParts p = ledgerleaf::toParts(r.date);
        std::printf("%04d-%02d-%02d\t%s\n", p.year, p.month, p.day, shown.c_str());
        ++records;
    });
    if (records == 0)
        std::printf("(no memo stored)\n");
    facility.close_all();
    return 0;
}
