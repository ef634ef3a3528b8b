// Copies of the diary that sync services leave beside it: found by their names and by the pair
// identity their files carry, with the diary's other file where only one was copied; a copy
// whose two files do not belong together is found but marked incomplete.
#include <gtest/gtest.h>

#include <algorithm>

#include "store/conflicted_copies.h"
#include "store_fixture.h"

namespace ledgerleaf::test {
namespace {

namespace fs = std::filesystem;

class ConflictedCopiesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(d.db.db_create());
        ASSERT_TRUE(d.db.db_open());
        ASSERT_TRUE(d.db.add_day(46000, "这台电脑写的", {}));
    }
    // The diary's files copied under another stem; `which` picks ".edb", ".edt" or both.
    void copyAs(const std::string& stem, const std::string& which = "both") {
        for (const std::string ext : {".edb", ".edt"})
            if (which == "both" || which == ext)
                fs::copy_file(d.dir.file("ledgerleaf" + ext), d.dir.file(stem + ext));
    }
    std::vector<std::string> foundStems() {
        std::vector<std::string> stems;
        for (const ConflictedCopy& c : findConflictedCopies(d.edb()))
            stems.push_back(
                utf8FromPath((c.tableFile == d.edb() ? c.companionFile : c.tableFile).stem()));
        std::sort(stems.begin(), stems.end());
        return stems;
    }

    DiaryFixture d;
};

TEST(CopyNamingTest, EachSyncServicesNamingIsRecognised) {
    struct Case {
        const char* middle;
        const char* service;
        const char* when;
    };
    for (const Case& c : {
             Case{" (PC-B's conflicted copy 2026-12-13)", "Dropbox", "2026-12-13"},
             Case{" (PC-B的冲突副本 2026-12-13)", "Dropbox", "2026-12-13"},
             Case{"-PCB", "OneDrive", ""},
             Case{"-conflict", "坚果云", ""},
             Case{"-NSConflict", "坚果云", ""},
             Case{".sync-conflict-20261213-101500-ABCDEFG", "Syncthing", "2026-12-13 10:15"},
             Case{" (conflicted copy 2026-12-13 101500)", "Nextcloud", "2026-12-13 10:15"},
             Case{"-副本", "WPS 云盘", ""},
             Case{" (1)", "复制", ""},
             Case{"(2)", "复制", ""},
             Case{"_old", "", ""},
             Case{" copy", "", ""},
         }) {
        const CopyNaming naming = copyNamingOf(c.middle);
        EXPECT_EQ(naming.service, c.service) << c.middle;
        EXPECT_EQ(naming.when, c.when) << c.middle;
    }
}

TEST_F(ConflictedCopiesTest, CopiesOfThisDiaryAreFoundByNameAndIdentity) {
    EXPECT_TRUE(findConflictedCopies(d.edb()).empty());
    copyAs("ledgerleaf (PC-B's conflicted copy 2026-12-13)");
    copyAs("ledgerleaf.sync-conflict-20261213-101500-ABCDEFG", ".edb");  // only the .edb
    copyAs("ledgerleaf-副本", ".edt");                                   // only the .edt
    copyAs("LedgerLeaf_old");  // no known naming, but this diary's identity
    // Not copies of this diary: another diary under a copy's name, a file that is no
    // database, the diary's own journal, a name that only ends like one.
    {
        DiaryFixture other;
        ASSERT_TRUE(other.db.db_create());
        fs::copy_file(other.edb(), d.dir.file("ledgerleaf (1).edb"));
        fs::copy_file(other.edt(), d.dir.file("ledgerleaf (1).edt"));
    }
    writeFileBytes(d.dir.file("ledgerleaf-conflict.edb"), "not a diary");
    writeFileBytes(d.dir.file("ledgerleaf.edb-journal"), "");
    fs::copy_file(d.edb(), d.dir.file("my ledgerleaf.edb"));

    EXPECT_EQ(foundStems(),
              (std::vector<std::string>{
                  "LedgerLeaf_old", "ledgerleaf (PC-B's conflicted copy 2026-12-13)",
                  "ledgerleaf-副本", "ledgerleaf.sync-conflict-20261213-101500-ABCDEFG"}));
    for (const ConflictedCopy& c : findConflictedCopies(d.edb())) {
        EXPECT_TRUE(c.complete) << c.tableFile;
        if (c.tableFile.stem() == pathFromUtf8("ledgerleaf (PC-B's conflicted copy 2026-12-13)")) {
            EXPECT_EQ(c.naming.service, "Dropbox");
            EXPECT_EQ(c.naming.when, "2026-12-13");
        }
    }
}

TEST_F(ConflictedCopiesTest, ACopyWhoseFilesDoNotBelongTogetherIsMarkedIncomplete) {
    // The .edb of this diary beside the .edt of another diary: found by its table's identity,
    // but its companion names another pair.
    copyAs("ledgerleaf-PCB", ".edb");
    DiaryFixture other;
    ASSERT_TRUE(other.db.db_create());
    fs::copy_file(other.edt(), d.dir.file("ledgerleaf-PCB.edt"));
    const auto copies = findConflictedCopies(d.edb());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_FALSE(copies[0].complete);
    EXPECT_EQ(copies[0].naming.service, "OneDrive");
    EXPECT_TRUE(pairFilesBelongTogether(d.edb(), d.edt()));
    EXPECT_FALSE(pairFilesBelongTogether(copies[0].tableFile, copies[0].companionFile));
}

TEST_F(ConflictedCopiesTest, ACopyOfTwoMomentsOfThisDiaryIsMarkedIncomplete) {
    // The sync brought the .edt of one moment and the .edb of a later one (a day was added in
    // between): same pair identity, different generations.
    copyAs("ledgerleaf-PCB", ".edt");
    ASSERT_TRUE(d.db.add_day(46001, "后来加的一天", {}));
    copyAs("ledgerleaf-PCB", ".edb");
    const auto copies = findConflictedCopies(d.edb());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_FALSE(copies[0].complete);
    // The same two files copied at one moment belong together.
    fs::remove(d.dir.file("ledgerleaf-PCB.edt"));
    copyAs("ledgerleaf-PCB", ".edt");
    EXPECT_TRUE(pairFilesBelongTogether(d.dir.file("ledgerleaf-PCB.edb"),
                                        d.dir.file("ledgerleaf-PCB.edt")));
}

}  // namespace
}  // namespace ledgerleaf::test
