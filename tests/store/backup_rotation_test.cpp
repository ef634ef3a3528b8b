// Which backups the rotation keeps: dates in, kept folders out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/date_time.h"
#include "store/backup_folder.h"
#include "store/backup_rotation.h"

namespace ledgerleaf {
namespace {

// Sizes and budgets in the table are given in MB and converted to bytes with this.
constexpr std::uintmax_t kMB = 1024 * 1024;

// One backup of the table: its folder name and its size in MB.
struct Backup {
    const char* name;
    std::uintmax_t megabytes = 10;
};

struct RotationCase {
    const char* what;
    std::vector<Backup> backups;
    std::uintmax_t budgetMB;        // 0: no limit
    std::vector<std::string> kept;  // newest first
};

// Every day from `first` for `count` days, each 10 MB.
std::vector<Backup> everyDay(const char* first, int count, std::vector<std::string>& storage) {
    // Reads "YYYY-MM-DD" by atoi at offsets 0, 5 and 8, each stopping at the next '-':
    // "2026-11-22" gives 2026, 11, 22.
    const double start =
        *fromParts({std::atoi(first), std::atoi(first + 5), std::atoi(first + 8), 0, 0, 0});
    std::vector<Backup> out;
    // All names go into `storage` before any c_str is taken, and the caller reserves room, so no
    // pointer is left dangling by a later push_back.
    for (int i = 0; i < count; ++i)
        storage.push_back(backupFolderName({start + i, 1}));
    for (int i = 0; i < count; ++i)
        out.push_back({storage[storage.size() - count + i].c_str(), 10});
    return out;
}

// Parses each name into its stamp, converts MB to bytes and leaves the policy at its defaults but
// for the budget; the kept stamps are named again in the order backupsToKeep gives.
std::vector<std::string> keptNames(const RotationCase& c) {
    std::vector<RotationItem> items;
    for (const Backup& b : c.backups)
        items.push_back({*parseBackupFolderName(b.name), b.megabytes * kMB});
    RotationPolicy policy;
    policy.budget = c.budgetMB * kMB;
    std::vector<std::string> names;
    for (const RotationItem& item : backupsToKeep(items, policy))
        names.push_back(backupFolderName(item.stamp));
    return names;
}

TEST(BackupRotationTest, KeepsSevenDaysFourWeeksTwelveMonthsWithinTheBudget) {
    std::vector<std::string> storage;
    // Room for every name of the cases (20 + 365) without a reallocation, which would move the
    // strings that earlier Backup entries point to.
    storage.reserve(2000);
    // Budget cases: four of 40 MB within 100 MB keep two (80 MB; a third would make 120). A newest
    // of 300 MB stays alone and the 10 MB one goes.
    const std::vector<RotationCase> cases = {
        {"fewer than seven: all kept",
         {{"2026-12-11"}, {"2026-12-09"}, {"2026-12-01"}},
         0,
         {"2026-12-11", "2026-12-09", "2026-12-01"}},
        {"daily every day for 20 days (2026-11-22 Sun .. 2026-12-11 Fri): 7 newest days, the"
         " newest of each week (Sun 12-06, Sun 11-29, Sun 11-22) and of November (11-30)",
         everyDay("2026-11-22", 20, storage),
         0,
         {"2026-12-11", "2026-12-10", "2026-12-09", "2026-12-08", "2026-12-07", "2026-12-06",
          "2026-12-05", "2026-11-30", "2026-11-29", "2026-11-22"}},
        {"all backups of the daily days stay, also several of one day",
         {{"2026-12-11_3"}, {"2026-12-11_2"}, {"2026-12-11"}, {"2026-12-10"}},
         0,
         {"2026-12-11_3", "2026-12-11_2", "2026-12-11", "2026-12-10"}},
        {"beyond the days and weeks: the newest of each of 12 months; the 13th and 14th go",
         {{"2026-12-11"},
          {"2026-11-30"},
          {"2026-11-02"},
          {"2026-10-31"},
          {"2026-10-01"},
          {"2026-09-15"},
          {"2026-08-15"},
          {"2026-07-15"},
          {"2026-06-15"},
          {"2026-05-15"},
          {"2026-04-15"},
          {"2026-03-15"},
          {"2026-02-15"},
          {"2026-01-15"},
          {"2025-12-15"},
          {"2025-11-15"}},
         0,
         {"2026-12-11", "2026-11-30", "2026-11-02", "2026-10-31", "2026-10-01", "2026-09-15",
          "2026-08-15", "2026-07-15", "2026-06-15", "2026-05-15", "2026-04-15", "2026-03-15",
          "2026-02-15", "2026-01-15"}},
        {"a year of daily backups: 7 days, 2 more weeks (the other two are among the days), 11"
         " more months (December is today's); 20 of 365",
         everyDay("2025-12-12", 365, storage),
         0,
         {"2026-12-11", "2026-12-10", "2026-12-09", "2026-12-08", "2026-12-07",
          "2026-12-06", "2026-12-05", "2026-11-29", "2026-11-22", "2026-11-30",
          "2026-10-31", "2026-09-30", "2026-08-31", "2026-07-31", "2026-06-30",
          "2026-05-31", "2026-04-30", "2026-03-31", "2026-02-28", "2026-01-31"}},
        {"over the budget: the oldest go first",
         {{"2026-12-11", 40}, {"2026-12-10", 40}, {"2026-12-09", 40}, {"2026-12-08", 40}},
         100,
         {"2026-12-11", "2026-12-10"}},
        {"the newest backup stays even when it alone is over the budget",
         {{"2026-12-11", 300}, {"2026-12-10", 10}},
         100,
         {"2026-12-11"}},
        {"folders in any order come out newest first",
         {{"2026-12-01"}, {"2026-12-11"}, {"2026-12-05_2"}, {"2026-12-05"}},
         0,
         {"2026-12-11", "2026-12-05_2", "2026-12-05", "2026-12-01"}},
    };
    for (const RotationCase& c : cases) {
        std::vector<std::string> expected = c.kept;
        std::vector<std::string> kept = keptNames(c);
        // Order within the result is newest first; the table lists some cases by tier.
        auto newestFirst = [](std::vector<std::string> v) {
            std::sort(v.begin(), v.end(), std::greater<>());
            return v;
        };
        // The result must already be in newest-first order.
        EXPECT_EQ(kept, newestFirst(kept)) << c.what;
        // A plain descending string sort puts "2026-12-11_3" before "2026-12-11_2" before
        // "2026-12-11", as a longer string with the same prefix compares greater, so the sequences
        // of one day come out newest first.
        EXPECT_EQ(kept, newestFirst(expected)) << c.what;
    }
}

// Twice the diary plus 50 MB: 0 gives 50 MB, and 90 MB gives 2 × 90 + 50 = 230 MB.
TEST(BackupRotationTest, BudgetIsTwiceTheDiaryPlusFiftyMegabytes) {
    EXPECT_EQ(backupBudgetFor(0), 50 * kMB);
    EXPECT_EQ(backupBudgetFor(90 * kMB), 230 * kMB);
}

// Sequence 1 has no suffix; parsing refuses "_1" and "_02", so each stamp has exactly one name. It
// also refuses impossible dates and .partial folders.
TEST(BackupFolderNameTest, NamesAndTheirParsing) {
    const double day = *fromParts({2026, 12, 11, 0, 0, 0});
    EXPECT_EQ(backupFolderName({day, 1}), "2026-12-11");
    EXPECT_EQ(backupFolderName({day, 12}), "2026-12-11_12");
    EXPECT_EQ(parseBackupFolderName("2026-12-11_12"), (BackupStamp{day, 12}));
    EXPECT_EQ(parseBackupFolderName("2026-12-11"), (BackupStamp{day, 1}));
    for (const char* bad : {"2026-12-11.partial", "2026-12-11_1", "2026-12-11_02", "2026-13-01",
                            "2026-02-30", "2026-12-11_", "abcd-12-11", "2026/12/11", "备份"})
        EXPECT_FALSE(parseBackupFolderName(bad)) << bad;
}

// The computer follows the date, or date and sequence, after a single space and comes back out of
// the parse.
TEST(BackupFolderNameTest, NamesCarryTheComputer) {
    const double day = *fromParts({2026, 12, 13, 0, 0, 0});
    struct Case {
        BackupStamp stamp;
        const char* name;
    };
    for (const Case& c :
         {Case{{day, 1, "PC-A"}, "2026-12-13 PC-A"}, Case{{day, 2, "PC-A"}, "2026-12-13_2 PC-A"},
          Case{{day, 1, "书房电脑"}, "2026-12-13 书房电脑"},
          Case{{day, 3, "PC_2"}, "2026-12-13_3 PC_2"}}) {
        EXPECT_EQ(backupFolderName(c.stamp), c.name);
        EXPECT_EQ(parseBackupFolderName(c.name), c.stamp) << c.name;
    }
    // Names a computer may have that no folder name may hold.
    EXPECT_EQ(computerNameForFolder("my pc: \\"), "my-pc");
    EXPECT_EQ(computerNameForFolder("..."), "本机");
    EXPECT_EQ(computerNameForFolder(""), "");
    // 30 bytes of x and eight characters of three bytes each come to 54 bytes; 39 is the x and
    // three whole characters.
    EXPECT_EQ(computerNameForFolder(std::string(30, 'x') + "电脑电脑电脑电脑").size(), 39u);
    // Refused: an empty or space-led computer part, a space inside it, a leading '-', "_1" with a
    // computer, and .partial endings.
    for (const char* bad : {"2026-12-13 ", "2026-12-13  PC", "2026-12-13 PC A", "2026-12-13 -PC",
                            "2026-12-13_1 PC", "2026-12-13 PC.partial.",
                            "2026-12-13 PC-A.partial", "2026-12-13_2 PC-A.partial"})
        EXPECT_FALSE(parseBackupFolderName(bad)) << bad;
}

}  // namespace
}  // namespace ledgerleaf
