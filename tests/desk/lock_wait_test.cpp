// Another program holding the diary (a sync client uploading it, a virus scanner) is waited
// out: the typed text is kept, the save status label says so, and everything is saved once the
// lock goes. A lock that never goes ends the program only after a minute, with the text kept
// in a file that the next start puts back on its day.
#include <gmock/gmock.h>
#include <sqlite3.h>

#include <QElapsedTimer>
#include <functional>

#include "core/utf8_path.h"
#include "desk/kept_text.h"
#include "desk/save_trouble.h"
#include "desk_test_base.h"
#include "platform/file_system.h"

namespace ledgerleaf {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kSaveFailed = "保存当前编辑信息失败，请检查数据库文件是否存在。";
constexpr const char* kSaveStatus = "文字和图片的编辑动作均会即时保存，无需人工干预";

// Another program reading one file of the diary: a read transaction open until release().
class ReadLock {
  public:
    explicit ReadLock(const std::filesystem::path& file) {
        sqlite3_open_v2(utf8FromPath(file).c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
        ok_ = sqlite3_exec(db_, "BEGIN; SELECT count(*) FROM sqlite_master;", nullptr, nullptr,
                           nullptr) == SQLITE_OK;
    }
    ~ReadLock() { release(); }
    void release() {
        if (!db_)
            return;
        sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }
    bool ok() const { return ok_; }

  private:
    sqlite3* db_ = nullptr;
    bool ok_ = false;
};

class LockWaitTest : public test::DeskTestBase {
  protected:
    void SetUp() override {
        DeskTestBase::SetUp();
        // Short waits instead of the program's seconds: each try gives up on the lock quickly
        // and the next one comes after a few milliseconds.
        program.facility.set_lock_wait(std::chrono::milliseconds(30));
        DeskServices services{program.db,   program.dialogs,    program.clock,
                              program.exit, program.dir.path(), false};
        services.saveRetryMilliseconds = 10;
        desk = std::make_unique<DeskWindow>(services);
        desk->show();
        test::settle();
        editor()->setFocus();
    }

    QString saveStatus() const { return child<QLabel>("备忘状态栏标签")->text(); }
    void advanceSeconds(int seconds) {
        program.clock.setNow(program.clock.now() + seconds / 86400.0);
    }
    // Lets the retries run until the diary holds `expected` on the 10th (at most a few seconds).
    bool savedWithin(const std::string& expected) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (program.memoOnDisk(day(2011, 4, 10)) == expected)
                return true;
        }
        return false;
    }
    // Lets the waiting save's tries run until `done` holds (at most a few seconds).
    static bool runUntil(const std::function<bool()>& done) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
    std::filesystem::path keptFile() const { return keptTextFile(program.dir.path()); }
};

TEST_F(LockWaitTest, ReadLockHeldTenSecondsWhileTypingLosesNoCharacter) {
    test::typeText(editor(), QStringLiteral("ab"));
    ASSERT_EQ(program.memoOnDisk(day(2011, 4, 10)), "ab");

    ReadLock reader(program.dir.file("ledgerleaf.edt"));
    ASSERT_TRUE(reader.ok());
    const QString typed = QStringLiteral("一二三四五六七八九十");
    for (const QChar ch : typed) {
        advanceSeconds(1);
        test::typeText(editor(), QString(ch));
    }
    // Ten seconds later: nothing on disk yet, the note in the label, the text kept beside the
    // diary, no box and the program still running.
    EXPECT_EQ(program.memoOnDisk(day(2011, 4, 10)), "ab");
    EXPECT_EQ(saveStatus(), QString::fromUtf8(SaveTrouble::kWaitingNote));
    EXPECT_THAT(readKeptTexts(keptFile()),
                ElementsAre(KeptText{day(2011, 4, 10), "ab一二三四五六七八九十"}));
    EXPECT_THAT(program.dialogs.shown(), IsEmpty());
    EXPECT_FALSE(program.exit.ended());

    reader.release();
    EXPECT_TRUE(savedWithin("ab一二三四五六七八九十"));
    EXPECT_EQ(saveStatus(), QString::fromUtf8(kSaveStatus));
    EXPECT_FALSE(pathExists(keptFile()));
    EXPECT_THAT(program.dialogs.shown(), IsEmpty());
    EXPECT_FALSE(program.exit.ended());

    // Saving goes on as usual afterwards.
    test::typeText(editor(), QStringLiteral("完"));
    EXPECT_EQ(program.memoOnDisk(day(2011, 4, 10)), "ab一二三四五六七八九十完");
}

TEST_F(LockWaitTest, LockThatNeverGoesEndsAfterAMinuteAndTheNextStartPutsTheTextBack) {
    // A kept text from an earlier run that the user did not take back stays in the file.
    ASSERT_TRUE(writeKeptTexts(keptFile(), {{day(2011, 4, 2), "二号留下的"}}));
    test::typeText(editor(), QStringLiteral("ab"));
    ReadLock reader(program.dir.file("ledgerleaf.edt"));
    ASSERT_TRUE(reader.ok());
    test::typeText(editor(), QStringLiteral("未存"));
    advanceSeconds(59);
    test::typeText(editor(), QStringLiteral("的"));
    EXPECT_THAT(program.dialogs.shown(), IsEmpty());
    EXPECT_FALSE(program.exit.ended());

    program.dialogs.expectMessage();
    advanceSeconds(1);
    test::typeText(editor(), QStringLiteral("字"));
    ASSERT_TRUE(runUntil([this] { return program.exit.ended(); }));
    EXPECT_EQ(program.exit.code(), 0);
    ASSERT_EQ(program.dialogs.shown().size(), 1u);
    EXPECT_EQ(program.dialogs.shown()[0].text, kSaveFailed);
    EXPECT_EQ(program.dialogs.shown()[0].title, "信息：");
    EXPECT_FALSE(program.facility.has_current());
    EXPECT_THAT(readKeptTexts(keptFile()), ElementsAre(KeptText{day(2011, 4, 2), "二号留下的"},
                                                       KeptText{day(2011, 4, 10), "ab未存的字"}));
    reader.release();
    desk.reset();

    // The next start, once the diary opened: No leaves the file; Yes puts the texts back.
    ASSERT_TRUE(program.db.db_open());
    program.dialogs.clear();
    program.dialogs.expectMessage(MessageAnswer::No);
    offerKeptTexts(program.db, program.dialogs, program.dir.path());
    EXPECT_EQ(readKeptTexts(keptFile()).size(), 2u);
    program.dialogs.expectMessage(MessageAnswer::Yes);
    offerKeptTexts(program.db, program.dialogs, program.dir.path());
    ASSERT_EQ(program.dialogs.shown().size(), 2u);
    EXPECT_EQ(program.dialogs.shown()[1].buttons, MessageButtons::YesNo);
    EXPECT_THAT(program.dialogs.shown()[1].text,
                ::testing::HasSubstr("2011年4月2日、2011年4月10日"));
    EXPECT_THAT(program.dialogs.unexpected(), IsEmpty());
    EXPECT_EQ(program.memoOnDisk(day(2011, 4, 10)), "ab未存的字");
    EXPECT_EQ(program.memoOnDisk(day(2011, 4, 2)), "二号留下的");
    EXPECT_FALSE(pathExists(keptFile()));
}

// Closing while another program holds the diary: the waiting text is in the kept-text file,
// so the close goes on without a box, and later edits (an input method's commit at the hide)
// are no longer written. Without the file the close could not go on.
TEST_F(LockWaitTest, ClosingWhileALockWaitsGoesOnWithTheTextKept) {
    test::typeText(editor(), QStringLiteral("ab"));
    ReadLock reader(program.dir.file("ledgerleaf.edt"));
    ASSERT_TRUE(reader.ok());
    test::typeText(editor(), QStringLiteral("未存"));
    ASSERT_EQ(saveStatus(), QString::fromUtf8(SaveTrouble::kWaitingNote));

    EXPECT_TRUE(desk->finishEditing());
    EXPECT_THAT(program.dialogs.shown(), IsEmpty());
    EXPECT_FALSE(program.exit.ended());
    EXPECT_THAT(readKeptTexts(keptFile()), ElementsAre(KeptText{day(2011, 4, 10), "ab未存"}));
    reader.release();
    test::typeText(editor(), QStringLiteral("后"));
    test::settle();
    EXPECT_EQ(program.memoOnDisk(day(2011, 4, 10)), "ab");
    EXPECT_THAT(readKeptTexts(keptFile()), ElementsAre(KeptText{day(2011, 4, 10), "ab未存"}));
}

TEST_F(LockWaitTest, DiaryFilesGoneKeepTheTextAndEndWithTheReason) {
    test::typeText(editor(), QStringLiteral("ab"));
    std::error_code ec;
    std::filesystem::remove(program.dir.file("ledgerleaf.edt"), ec);
    std::filesystem::remove(program.dir.file("ledgerleaf.edb"), ec);
    if (ec)
        GTEST_SKIP() << "the system keeps open files from being deleted";
    program.dialogs.expectMessage();
    test::typeText(editor(), QStringLiteral("c"));
    ASSERT_TRUE(program.exit.ended());
    ASSERT_EQ(program.dialogs.shown().size(), 1u);
    EXPECT_THAT(program.dialogs.shown()[0].text, ::testing::HasSubstr("未能重新打开"));
    EXPECT_THAT(program.dialogs.shown()[0].text,
                ::testing::HasSubstr("ledgerleaf-未保存的文字.txt"));
    EXPECT_THAT(readKeptTexts(keptFile()), ElementsAre(KeptText{day(2011, 4, 10), "abc"}));
    // Nothing was made in their place.
    EXPECT_FALSE(pathExists(program.dir.file("ledgerleaf.edb")));
}

// The rule that decides what a day holds when the user's text meets the diary's.
TEST(MergeKeptText, OtherSideFirstOnlyWhereBothChanged) {
    struct Case {
        std::optional<std::string> base;
        std::string theirs, mine, merged;
    } cases[] = {
        {"原来", "原来", "原来加字", "原来加字"},                // only the user changed it
        {"原来", "", "原来加字", "原来加字"},                    // the other side has no memo there
        {"原来", "对方改了", "原来加字", "对方改了\n原来加字"},  // both changed
        {std::nullopt, "对方", "对方再加", "对方再加"},          // the user typed on after it
        {std::nullopt, "对方", "我的", "对方\n我的"},            // unknown start, texts differ
        {"原来", "我的", "我的", "我的"},                        // the same text on both sides
    };
    for (const Case& c : cases)
        EXPECT_EQ(mergeKeptText(c.base, c.theirs, c.mine), c.merged) << c.mine;
}

TEST(KeptTextFile, EntriesSurviveAnyTextAndUnreadablePartsAreSkipped) {
    test::TempDir dir;
    const auto file = keptTextFile(dir.path());
    const std::vector<KeptText> entries{
        {40643, "第一行\r\n==== day=1 bytes=3 ====\r\n末尾"}, {40644, ""}, {-657434, "很早"}};
    ASSERT_TRUE(writeKeptTexts(file, entries));
    EXPECT_EQ(readKeptTexts(file), entries);
    const std::string content = *readWholeFile(file);
    EXPECT_EQ(content.substr(0, 3), "\xEF\xBB\xBF");
    ASSERT_TRUE(writeWholeFile(file, content + "\r\n==== 坏的 day=x bytes=99999 ====\r\nab"));
    EXPECT_EQ(readKeptTexts(file), entries);
    ASSERT_TRUE(writeKeptTexts(file, {}));
    EXPECT_FALSE(pathExists(file));
}

}  // namespace
}  // namespace ledgerleaf
