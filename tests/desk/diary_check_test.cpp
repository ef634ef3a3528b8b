// The check of every memo and picture once the desk is open: damage told once, the program
// going on, and a check that stops when the desk closes in the middle of it.
#include <gmock/gmock.h>
#include <sqlite3.h>

#include <QElapsedTimer>
#include <QThread>

#include "core/utf8_path.h"
#include "desk/diary_check.h"
#include "desk_test_base.h"
#include "platform/dialogs.h"

namespace ledgerleaf {
namespace {

namespace fs = std::filesystem;
using Kind = CompanionCheckResult::Kind;

class DiaryCheckTest : public test::DeskTestBase {
  protected:
    void SetUp() override {
        DeskTestBase::SetUp();
        for (int i = 1; i <= 40; ++i)
            addDay(day(2011, 3, 1) + i, "第" + std::to_string(i) + "天",
                   i % 4 ? Bytes() : Bytes(2000, 7), i % 4 ? "" : "png");
    }
    DeskServices services() {
        return DeskServices{program.db, program.dialogs, program.clock, program.exit,
                            program.dir.path()};
    }
    // A desk as the program opens it: with the check.
    void openCheckingDesk() {
        DeskServices s = services();
        s.checkDiary = true;
        desk = std::make_unique<DeskWindow>(s);
        QObject::connect(&desk->diaryCheck(), &DiaryCheck::finished,
                         [this](const CompanionCheckResult& r) { results.push_back(r); });
        desk->show();
        test::settle();
    }
    // Damages the stored fingerprint of one memo behind the open diary's back.
    void damageMemoFingerprint(int number) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(utf8FromPath(program.dir.file("ledgerleaf.edt")).c_str(), &db),
                  SQLITE_OK);
        // In the diary's own journal mode: on Windows the desk's connection keeps the emptied
        // journal open, which a connection that deletes its journal could not do.
        const std::string sql =
            "PRAGMA journal_mode=TRUNCATE;"
            "UPDATE digests SET digest = zeroblob(32) WHERE field = 2 AND number = " +
            std::to_string(number);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    static void waitFor(const std::function<bool()>& done) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 20000) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
        test::settle();
    }
    int damageBoxes() const {
        int n = 0;
        for (const ShownBox& box : program.dialogs.shown())
            n += box.text == kDiaryDamageFound && box.title == kAttention;
        return n;
    }
    std::vector<CompanionCheckResult> results;
};

TEST_F(DiaryCheckTest, OneDamagedMemoIsToldOnceAndTheProgramGoesOn) {
    damageMemoFingerprint(37);
    openCheckingDesk();
    waitFor([&] { return !results.empty(); });
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].kind, Kind::Damaged);
    EXPECT_EQ(damageBoxes(), 1);
    EXPECT_FALSE(program.exit.ended());

    // A second check in the same run says nothing more; the desk still works.
    desk->diaryCheck().start();
    waitFor([&] { return results.size() > 1; });
    EXPECT_EQ(results.back().kind, Kind::Damaged);
    EXPECT_EQ(damageBoxes(), 1);
    EXPECT_FALSE(program.exit.ended());
    clickDay(QDate(2011, 4, 5));
    EXPECT_EQ(editor()->toPlainText(), QString::fromUtf8("第35天"));
}

TEST_F(DiaryCheckTest, ASoundDiaryIsCheckedWithoutABox) {
    openCheckingDesk();
    waitFor([&] { return !results.empty(); });
    ASSERT_EQ(results.size(), 1u);
    const CompanionCheckResult& result = results[0];
    EXPECT_EQ(result.kind, Kind::Sound) << result.error;
    EXPECT_EQ(result.checked, 50);  // 40 memos, 10 pictures
    EXPECT_TRUE(program.dialogs.shown().empty());
}

TEST_F(DiaryCheckTest, ClosingTheDeskInTheMiddleStopsTheCheck) {
    damageMemoFingerprint(40);
    openDesk();  // without the check at first
    QObject::connect(&desk->diaryCheck(), &DiaryCheck::finished,
                     [this](const CompanionCheckResult& r) { results.push_back(r); });
    // Another program writing the diary holds the check at its first read.
    std::optional<test::LockedDiary> writer(std::in_place, program.dir.path());
    ASSERT_TRUE(writer->ok());
    desk->diaryCheck().start();
    ASSERT_TRUE(desk->diaryCheck().running());
    QElapsedTimer closing;
    closing.start();
    desk.reset();                        // stops and joins the worker
    EXPECT_LT(closing.elapsed(), 2000);  // without waiting out the lock
    writer.reset();
    test::settle();
    EXPECT_TRUE(results.empty());  // the desk is gone: nothing more is said
    EXPECT_EQ(damageBoxes(), 0);
    EXPECT_FALSE(program.exit.ended());
}

}  // namespace
}  // namespace ledgerleaf
