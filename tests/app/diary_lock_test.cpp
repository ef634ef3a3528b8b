// The lock file beside the diary: another computer's fresh lock is asked about before the diary
// opens; a stale one (a crash, not refreshed for ten minutes) is replaced without a word.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include "app/cover_window.h"
#include "app/diary_lock.h"
#include "app/start_sequence.h"
#include "desk/desk_window.h"
#include "desk/kept_text.h"
#include "desk_fixture.h"
#include "platform/diary_lock_file.h"
#include "platform/file_system.h"

namespace ledgerleaf {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr std::int64_t kNow = 1'300'000'000;  // the wall clock of these tests

// Each call joins the process id with a counter that grows on every call, so every start in this
// file, and in any other test process running at the same time, uses a guard name no earlier start
// still holds and is never refused as a second copy.
std::string uniqueGuardName() {
    static int n = 0;
    return "ledgerleaf-lock-test-" + std::to_string(QCoreApplication::applicationPid()) + "-" +
           std::to_string(++n);
}

// Each test starts on a diary that already exists. It holds one day, so the start asks neither the
// first-start nor the conversion questions, and any box that appears comes from the lock handling.
class DiaryLockStartTest : public ::testing::Test {
  protected:
    void SetUp() override {
        program.createAndOpen();
        ASSERT_TRUE(program.db.add_day(program.clock.today(), "今天的日记", {}));
        // Closing everything leaves the start to open the pair itself, so has_current() later
        // shows whether the start opened it or not.
        program.facility.close_all();
    }

    // Fresh services and a fresh guard name are built on each call. The wall clock is replaced
    // after construction so every lock time is compared with wallNow rather than the real time.
    // settle() lets the queued steps of the start run before the test looks.
    void start() {
        services = std::make_unique<AppServices>(
            AppServices{program.dir.path(), program.dialogs, program.clock, program.exit,
                        program.facility, program.db, uniqueGuardName()});
        // The lambda reads wallNow when it is called, not when it is made, so a test could move
        // the clock after start() and later lock refreshes would see it.
        services->wallSeconds = [this] { return wallNow; };
        sequence = std::make_unique<StartSequence>(*services, cover);
        sequence->run();
        test::settle();
    }

    // The same DiaryLockFile::pathIn that the start uses gives the path, so the test writes
    // exactly where the start looks.
    std::filesystem::path lockFile() const { return DiaryLockFile::pathIn(program.dir.path()); }

    // ASSERT_TRUE in a void helper only leaves this helper on failure; the calling test goes on,
    // with the failure recorded.
    void writeLock(const DiaryLockInfo& info) {
        ASSERT_TRUE(writeWholeFile(lockFile(), DiaryLockFile::text(info)));
    }

    test::ProgramFixture program;
    CoverWindow cover;
    // The sequence holds a reference to these services, and members are destroyed in reverse
    // order, so declaring services before sequence makes them outlive it.
    std::unique_ptr<AppServices> services;
    std::unique_ptr<StartSequence> sequence;
    std::int64_t wallNow = kNow;
};

// A lock from a different holder taken an hour before kNow. Its refreshed value of 0 is only a
// placeholder: each case overwrites it before writing.
const DiaryLockInfo kOtherComputer{{"办公室电脑", "李明"}, kNow - 3600, 0};

struct LockCase {
    const char* name;
    // The lock's refreshed time is set to kNow minus this, e.g. 9 * 60 gives kNow - 540.
    std::int64_t refreshedAgo;  // seconds before the start
    // Whether a Yes/No box must appear; when false, any box counts as unexpected.
    bool asked;
    // The scripted reply, used only when asked is true.
    MessageAnswer answer;
    // Whether the desk must exist afterwards; the program must have ended exactly when this is
    // false.
    bool opened;
};

// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const LockCase& c, std::ostream* os) {
    *os << c.name;
}

class DiaryLockCases : public DiaryLockStartTest, public ::testing::WithParamInterface<LockCase> {};

// The rows fix the freshness edge: refreshed 540 s ago is still asked about, while 600 s ago is
// already stale and replaced silently. A maintainer moving the threshold must keep 9 minutes fresh
// and 10 minutes stale.
TEST_P(DiaryLockCases, AnotherComputersLockIsAskedAboutOnlyWhileFresh) {
    const LockCase& c = GetParam();
    DiaryLockInfo other = kOtherComputer;
    other.refreshed = kNow - c.refreshedAgo;
    writeLock(other);
    // The answer is scripted only for asked cases, so in stale cases any box would land in
    // unexpected() and fail the test.
    if (c.asked)
        program.dialogs.expectMessage(c.answer);
    start();

    EXPECT_THAT(program.dialogs.unexpected(), IsEmpty());
    // pending() of zero means the scripted answer was really consumed, i.e. the box was shown and
    // not skipped.
    EXPECT_EQ(program.dialogs.pending(), 0u);
    if (c.asked) {
        ASSERT_EQ(program.dialogs.shown().size(), 1u);
        const ShownBox& box = program.dialogs.shown()[0];
        EXPECT_EQ(box.title, "注意！");
        EXPECT_EQ(box.buttons, MessageButtons::YesNo);
        EXPECT_THAT(box.text, HasSubstr("另一台电脑“办公室电脑”上打开"));
        EXPECT_THAT(box.text, HasSubstr("李明"));
        EXPECT_THAT(box.text, HasSubstr("冲突的副本"));
    } else {
        EXPECT_THAT(program.dialogs.shown(), IsEmpty());
    }
    EXPECT_EQ(program.exit.ended(), !c.opened);
    ASSERT_EQ(sequence->desk() != nullptr, c.opened);

    // In every case the lock file still exists after the start: either the other computer's was
    // kept or this computer's was written.
    const std::optional<DiaryLockInfo> now = DiaryLockFile::read(lockFile());
    ASSERT_TRUE(now.has_value());
    if (!c.opened) {
        // Declined: the other computer's lock stays as it was and the diary was not opened.
        EXPECT_EQ(now->holder, other.holder);
        EXPECT_EQ(now->refreshed, other.refreshed);
        EXPECT_FALSE(program.facility.has_current());
        return;
    }
    // Opened: this computer's lock replaces the other one.
    EXPECT_EQ(now->holder, thisComputerAndUser());
    // since is this start's wall time, kNow, not the other lock's kNow - 3600: taking over writes
    // a new lock, it does not edit the old one.
    EXPECT_EQ(now->since, kNow);
    // Ending the program removes it.
    sequence.reset();
    EXPECT_FALSE(pathExists(lockFile()));
}

// The name lambda turns each row into its test name, e.g. Locks/DiaryLockCases.StaleReplaced/...
INSTANTIATE_TEST_SUITE_P(
    Locks, DiaryLockCases,
    ::testing::Values(LockCase{"FreshDeclined", 60, true, MessageAnswer::No, false},
                      LockCase{"FreshOpenedAnyway", 9 * 60, true, MessageAnswer::Yes, true},
                      LockCase{"StaleReplaced", 10 * 60, false, MessageAnswer::Ok, true},
                      LockCase{"LongStaleReplaced", 3 * 86400, false, MessageAnswer::Ok, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The holder is this computer, and its refresh 30 s ago would count as fresh for another holder.
// No box must appear, and since and refreshed both become kNow.
TEST_F(DiaryLockStartTest, OwnLeftoverLockIsNotAskedAboutAndIsReplaced) {
    // A lock this computer left behind in a crash is no reason to ask.
    writeLock({thisComputerAndUser(), kNow - 100, kNow - 30});
    start();
    EXPECT_THAT(program.dialogs.shown(), IsEmpty());
    ASSERT_NE(sequence->desk(), nullptr);
    const std::optional<DiaryLockInfo> now = DiaryLockFile::read(lockFile());
    ASSERT_TRUE(now.has_value());
    EXPECT_EQ(now->since, kNow);
    EXPECT_EQ(now->refreshed, kNow);
}

// A leftover kept-text file for today stands for text a crashed run never saved. Answering Yes
// must put it into the editor, write it to the diary and delete the kept file, all before the desk
// shows the day.
TEST_F(DiaryLockStartTest, TextTheLastRunCouldNotSaveIsOfferedBackBeforeTheDeskShowsTheDay) {
    const auto kept = keptTextFile(program.dir.path());
    ASSERT_TRUE(writeKeptTexts(kept, {{program.clock.today(), "今天的日记，后来没存上的"}}));
    program.dialogs.expectMessage(MessageAnswer::Yes);
    start();
    EXPECT_THAT(program.dialogs.unexpected(), IsEmpty());
    ASSERT_EQ(program.dialogs.shown().size(), 1u);
    // The box names the clock's today, shown as 2011年4月10日.
    EXPECT_THAT(program.dialogs.shown()[0].text, HasSubstr("2011年4月10日"));
    ASSERT_NE(sequence->desk(), nullptr);
    auto* editor = sequence->desk()->findChild<QPlainTextEdit*>(QStringLiteral("备忘编辑框"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("今天的日记，后来没存上的"));
    EXPECT_EQ(program.memoOnDisk(program.clock.today()), "今天的日记，后来没存上的");
    EXPECT_FALSE(pathExists(kept));
}

// DiaryLockFile is used without a start, with a holder that differs from every holder written into
// the file here.
TEST(DiaryLockFileText, UnreadableOrForeignFilesCountForNothing) {
    test::TempDir dir;
    const auto file = DiaryLockFile::pathIn(dir.path());
    DiaryLockFile lock(file, {"家里电脑", "张三"});
    EXPECT_FALSE(lock.freshLockOfAnotherComputer(kNow).has_value());  // no file
    ASSERT_TRUE(writeWholeFile(file, "随便什么内容\r\n"));
    // Text without the expected first line is not a lock.
    EXPECT_FALSE(lock.freshLockOfAnotherComputer(kNow).has_value());
    ASSERT_TRUE(
        writeWholeFile(file, "Ledgerleaf diary lock\r\ncomputer=别的\r\nrefreshed=abc\r\n"));
    // The header is right, but refreshed is not a number, so the file still counts as no lock.
    EXPECT_FALSE(lock.freshLockOfAnotherComputer(kNow).has_value());
    // A clock running ahead on the other computer still counts as fresh.
    ASSERT_TRUE(writeWholeFile(file, DiaryLockFile::text({{"别的", "王五"}, kNow, kNow + 900})));
    // refreshed lies 900 s after now and is still treated as fresh, so a negative age never makes
    // a lock stale.
    EXPECT_TRUE(lock.freshLockOfAnotherComputer(kNow).has_value());

    // Taking, refreshing and releasing: the opening time stays, release removes only its own.
    ASSERT_TRUE(lock.take(kNow));
    ASSERT_TRUE(lock.refresh(kNow + 60));
    auto read = DiaryLockFile::read(file);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->since, kNow);
    EXPECT_EQ(read->refreshed, kNow + 60);
    EXPECT_EQ(read->holder, (ComputerAndUser{"家里电脑", "张三"}));
    // A different holder is written over this lock, so release() finds a lock that is not its own.
    ASSERT_TRUE(writeWholeFile(file, DiaryLockFile::text({{"别的", "王五"}, kNow, kNow + 90})));
    lock.release();
    EXPECT_TRUE(pathExists(file));  // another computer took it over meanwhile: left alone
}

}  // namespace
}  // namespace ledgerleaf
