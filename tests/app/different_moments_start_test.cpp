// A start on a pair whose two files are of different moments (a sync has brought only the
// older companion): the user is told so and chooses. Quitting changes no file; trying again
// once the sync has completed opens the diary; the newest whole backup opens with both files
// kept aside. The pair is never called damaged.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "app/cover_window.h"
#include "app/start_sequence.h"
#include "core/utf8_path.h"
#include "desk/desk_window.h"
#include "desk_fixture.h"
#include "store/backup_folder.h"
#include "store/backup_writer.h"
#include "temp_dir.h"

namespace ledgerleaf {
namespace {

namespace fs = std::filesystem;
using test::settle;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The counter plus the process id keep each start's guard name distinct, so no test is refused as
// a second copy.
std::string guardName() {
    static int n = 0;
    return "ledgerleaf-moments-test-" + std::to_string(QCoreApplication::applicationPid()) + "-" +
           std::to_string(++n);
}

// Maps each regular file directly in dir to its bytes and skips folders. Two equal snapshots mean
// no file there was created, removed or changed.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file())
            files[utf8FromPath(entry.path().filename())] = test::readFileBytes(entry.path());
    return files;
}

// The program's boxes, with something happening on disk while the choice box is open.
class DialogsWithSync : public Dialogs {
  public:
    // Forwards every box to the scripted dialogs, so answers and the record of shown boxes stay in
    // program.dialogs.
    explicit DialogsWithSync(ScriptedDialogs& inner) : inner_(inner) {}
    MessageAnswer message(const std::string& text, const std::string& title,
                          MessageButtons buttons) override {
        return inner_.message(text, title, buttons);
    }
    // whileAsked runs before the answer is taken, as if a sync finished while the choice box was
    // open. It is cleared after one run, so a second choice box sees the folder unchanged.
    std::size_t choose(const std::string& text, const std::string& title,
                       const std::vector<std::string>& buttons) override {
        if (whileAsked) {
            whileAsked();
            whileAsked = nullptr;
        }
        return inner_.choose(text, title, buttons);
    }
    std::optional<std::string> input(const std::string& prompt, const std::string& title) override {
        return inner_.input(prompt, title);
    }
    void errorReport(const std::string& text) override { inner_.errorReport(text); }
    // Empty unless a test sets it; choose() checks it before calling.
    std::function<void()> whileAsked;

  private:
    ScriptedDialogs& inner_;
};

class DifferentMomentsStartTest : public ::testing::Test {
  protected:
    // Two days and yesterday's backup; then a third day, of which the companion "has not
    // arrived yet": the companion of two days ago lies beside the new table file.
    void SetUp() override {
        // Two days are written, then the companion is saved and yesterday's backup is taken from a
        // table that holds only those two days.
        program.createAndOpen();
        ASSERT_TRUE(program.db.add_day(program.clock.today() - 2, "前天", {}));
        ASSERT_TRUE(program.db.add_day(program.clock.today() - 1, "昨天", {}));
        program.facility.close_all();
        oldCompanion = test::readFileBytes(program.dir.file("ledgerleaf.edt"));
        const BackupResult r =
            writeBackup({program.dir.file("ledgerleaf.edb"), backupRootOf(program.dir.path()),
                         program.clock.today() - 1});
        ASSERT_TRUE(r) << r.error;
        // The diary is reopened to add today, which changes both files.
        ASSERT_TRUE(program.db.db_open());
        ASSERT_TRUE(program.db.add_day(program.clock.today(), "今天", {}));
        program.facility.close_all();
        // This is the companion that matches the new three-day table; the test that retries writes
        // it back later.
        newCompanion = test::readFileBytes(program.dir.file("ledgerleaf.edt"));
        // Putting the two-day companion back beside the three-day table gives the pair of
        // different moments that the start must detect.
        test::writeFileBytes(program.dir.file("ledgerleaf.edt"), oldCompanion);
    }
    void start() {
        services = std::make_unique<AppServices>(AppServices{program.dir.path(), dialogs,
                                                             program.clock, program.exit,
                                                             program.facility, program.db, name});
        sequence = std::make_unique<StartSequence>(*services, cover);
        sequence->run();
        settle();
    }
    // The boxes are recorded by the inner scripted dialogs, since the wrapper keeps no record of
    // its own.
    const ShownBox& firstBox() const { return program.dialogs.shown().at(0); }

    std::string name = guardName();
    test::ProgramFixture program;
    // Members are built in declaration order, so program already exists when the wrapper takes a
    // reference to its dialogs.
    DialogsWithSync dialogs{program.dialogs};
    CoverWindow cover;
    std::unique_ptr<AppServices> services;
    std::unique_ptr<StartSequence> sequence;
    std::string oldCompanion;
    std::string newCompanion;
};

// Choice 2 is the quit button, as choices[2] shows.
TEST_F(DifferentMomentsStartTest, QuitChangesNoFile) {
    const auto before = snapshot(program.dir.path());
    program.dialogs.expectChoice(2);
    start();
    ASSERT_EQ(program.dialogs.shown().size(), 1u);
    EXPECT_EQ(firstBox().kind, ShownBox::Kind::Choice);
    EXPECT_THAT(firstBox().text, HasSubstr("来自不同的时刻"));
    EXPECT_THAT(firstBox().text, ::testing::Not(HasSubstr("损坏了")));
    ASSERT_EQ(firstBox().choices.size(), 3u);
    EXPECT_EQ(firstBox().choices[0], "重试(&R)");
    EXPECT_EQ(firstBox().choices[2], "退出(&Q)");
    EXPECT_THAT(program.dialogs.unexpected(), IsEmpty());
    EXPECT_TRUE(program.exit.ended());
    EXPECT_EQ(sequence->desk(), nullptr);
    // Quitting must leave every file directly in the folder byte-identical, even the mismatched
    // pair.
    EXPECT_EQ(snapshot(program.dir.path()), before);
}

// Choice 0 retries. Just before it is answered, the matching companion is written, so the retry
// opens all three days with only the one box shown.
TEST_F(DifferentMomentsStartTest, TryAgainOpensTheDiaryOnceTheSyncHasCompleted) {
    dialogs.whileAsked = [this] {
        test::writeFileBytes(program.dir.file("ledgerleaf.edt"), newCompanion);
    };
    program.dialogs.expectChoice(0);
    start();
    EXPECT_THAT(program.dialogs.unexpected(), IsEmpty());
    EXPECT_EQ(program.dialogs.shown().size(), 1u);
    EXPECT_FALSE(program.exit.ended());
    ASSERT_NE(sequence->desk(), nullptr);
    EXPECT_EQ(program.db.record_count(), 3);
}

// Without the sync, retrying (0) shows the same box again; quitting (2) then ends the program with
// the folder unchanged.
TEST_F(DifferentMomentsStartTest, TryingAgainWhileTheSyncIsNotDoneAsksAgain) {
    const auto before = snapshot(program.dir.path());
    program.dialogs.expectChoice(0);
    program.dialogs.expectChoice(2);
    start();
    EXPECT_THAT(program.dialogs.unexpected(), IsEmpty());
    EXPECT_EQ(program.dialogs.shown().size(), 2u);
    EXPECT_TRUE(program.exit.ended());
    EXPECT_EQ(snapshot(program.dir.path()), before);
}

// Choice 1 is the backup, labelled with its date, the day before the clock's today. It holds two
// days because it was taken before today was added. The extra message is the one shown after
// restoring.
TEST_F(DifferentMomentsStartTest, TheNewestWholeBackupOpensWithBothFilesKeptAside) {
    const std::string newTable = test::readFileBytes(program.dir.file("ledgerleaf.edb"));
    program.dialogs.expectChoice(1);
    program.dialogs.expectMessage();
    start();
    EXPECT_THAT(program.dialogs.unexpected(), IsEmpty());
    ASSERT_EQ(firstBox().choices.size(), 3u);
    EXPECT_THAT(firstBox().choices[1], HasSubstr("2011年4月9日"));
    EXPECT_FALSE(program.exit.ended());
    ASSERT_NE(sequence->desk(), nullptr);
    EXPECT_EQ(program.db.record_count(), 2);
    // Both files of the other moments are kept, byte for byte.
    std::vector<std::string> kept;
    // Kept-aside files are found by the marker in their names. They must be the three-day table
    // and the two-day companion, byte for byte, in any order.
    for (const auto& [file, bytes] : snapshot(program.dir.path()))
        if (file.find("不同时刻") != std::string::npos)
            kept.push_back(bytes);
    EXPECT_THAT(kept, ::testing::UnorderedElementsAre(newTable, oldCompanion));
}

}  // namespace
}  // namespace ledgerleaf
