// A start that upgrades a protected diary of the previous version: after the upgrade's own
// boxes comes the question whether to protect the new diary with the same password. Yes (the
// default) protects it, with a backup first, before the desk opens; No leaves it unprotected
// and says so. An unprotected old diary brings no such question.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "app/cover_window.h"
#include "app/start_sequence.h"
#include "desk/desk_window.h"
#include "desk_fixture.h"
#include "store/backup_folder.h"
#include "temp_dir.h"

namespace ledgerleaf {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

const std::string kOldPassword = "旧密码 pw";
const std::string kQuestion =
    "原来的V2版数据库设有密码，升级后的新数据库还没有加密，日记现在以明文保存。\r\n"
    "是否用原来的密码保护新数据库？";

std::string guardName() {
    static int n = 0;
    return "ledgerleaf-upgrade-protection-test-" +
           std::to_string(QCoreApplication::applicationPid()) + "-" + std::to_string(++n);
}

class UpgradedProtectionStartTest : public ::testing::Test {
  protected:
    // memo.edb / memo.edt with two days, protected when a password is given.
    void writeOldDiary(const std::string& password) {
        RecordFacility maker(program.dir.path(), KdfParams{1, 8u << 10});
        ASSERT_TRUE(maker.create(
            "memo", {{kFieldDate, FieldType::DateTime, 20}, {kFieldMemo, FieldType::Memo, 20}}));
        ASSERT_TRUE(maker.open("memo"));
        for (const auto& [day, memo] : {std::pair{40640.0, "第一天"}, {40641.0, "第二天"}}) {
            ASSERT_TRUE(maker.add_record({day, std::string(memo)}));
        }
        if (!password.empty()) {
            ASSERT_TRUE(maker.set_password(password));
        }
        maker.close_all();
    }
    void start() {
        services = std::make_unique<AppServices>(AppServices{program.dir.path(), program.dialogs,
                                                             program.clock, program.exit,
                                                             program.facility, program.db, name});
        sequence = std::make_unique<StartSequence>(*services, cover);
        sequence->run();
        test::settle();
    }
    // The new diary as another facility finds it with this password.
    int recordsWith(const std::optional<std::string>& password) const {
        return program.recordsOnDisk(password);
    }

    std::string name = guardName();
    test::ProgramFixture program;
    CoverWindow cover;
    std::unique_ptr<AppServices> services;
    std::unique_ptr<StartSequence> sequence;
};

TEST_F(UpgradedProtectionStartTest, YesProtectsTheNewDiaryWithTheSamePasswordBeforeTheDesk) {
    writeOldDiary(kOldPassword);
    program.dialogs.expectMessage(MessageAnswer::Yes);  // upgrade?
    program.dialogs.expectInput(kOldPassword);
    program.dialogs.expectMessage();                    // upgraded
    program.dialogs.expectMessage(MessageAnswer::Yes);  // protect the new diary?
    program.dialogs.expectMessage();                    // protected
    start();
    EXPECT_THAT(program.dialogs.unexpected(), IsEmpty());
    ASSERT_EQ(program.dialogs.shown().size(), 5u);
    EXPECT_EQ(program.dialogs.shown()[3].text, kQuestion);
    EXPECT_EQ(program.dialogs.shown()[3].buttons, MessageButtons::YesNo);
    EXPECT_EQ(program.dialogs.shown()[4].text, "数据库加密成功");
    EXPECT_FALSE(program.exit.ended());
    // The desk waits for the password on the cover, as for any protected diary.
    EXPECT_EQ(sequence->desk(), nullptr);
    EXPECT_TRUE(sequence->encryptedAtStart());
    EXPECT_EQ(recordsWith(kOldPassword), 2);
    EXPECT_EQ(recordsWith(std::nullopt), -1) << "the new diary is no longer in plain text";
    EXPECT_FALSE(listBackups(backupRootOf(program.dir.path()), program.clock.today()).empty())
        << "a backup comes before the password is set";

    cover.passwordEdit()->setText(QString::fromStdString(kOldPassword));
    sequence->confirm_start_password();
    test::settle();
    ASSERT_NE(sequence->desk(), nullptr);
    EXPECT_EQ(program.db.record_count(), 2);
}

TEST_F(UpgradedProtectionStartTest, NoLeavesTheNewDiaryUnprotectedAndSaysSo) {
    writeOldDiary(kOldPassword);
    program.dialogs.expectMessage(MessageAnswer::Yes);
    program.dialogs.expectInput(kOldPassword);
    program.dialogs.expectMessage();
    program.dialogs.expectMessage(MessageAnswer::No);
    program.dialogs.expectMessage();
    start();
    EXPECT_THAT(program.dialogs.unexpected(), IsEmpty());
    ASSERT_EQ(program.dialogs.shown().size(), 5u);
    EXPECT_THAT(program.dialogs.shown()[4].text, HasSubstr("没有加密"));
    ASSERT_NE(sequence->desk(), nullptr);
    EXPECT_EQ(recordsWith(std::nullopt), 2);
}

TEST_F(UpgradedProtectionStartTest, AnUnprotectedOldDiaryBringsNoQuestion) {
    writeOldDiary("");
    program.dialogs.expectMessage(MessageAnswer::Yes);
    program.dialogs.expectMessage();
    start();
    EXPECT_THAT(program.dialogs.unexpected(), IsEmpty());
    EXPECT_EQ(program.dialogs.shown().size(), 2u);
    ASSERT_NE(sequence->desk(), nullptr);
}

// The protection the diary had when last used is remembered beside it; a pair that comes
// unprotected where a protected one was is told before the desk opens.
class ProtectionMemoryStartTest : public UpgradedProtectionStartTest {};

TEST_F(ProtectionMemoryStartTest, AProtectedDiaryThatOpensUnprotectedIsToldBeforeTheDesk) {
    program.createAndOpen();
    ASSERT_TRUE(program.db.add_day(40640, "第一天", {}));
    ASSERT_TRUE(program.facility.set_password(kOldPassword));
    program.facility.close_all();
    // A start with the password: the desk opens and the protection is remembered.
    start();
    cover.passwordEdit()->setText(QString::fromStdString(kOldPassword));
    sequence->confirm_start_password();
    test::settle();
    ASSERT_NE(sequence->desk(), nullptr);
    EXPECT_THAT(program.dialogs.unexpected(), IsEmpty());
    sequence.reset();
    program.facility.close_all();

    // Someone puts an unprotected pair in its place.
    {
        test::TempDir elsewhere;
        RecordFacility facility(elsewhere.path(), KdfParams{1, 8u << 10});
        MemoDatabase db(facility, elsewhere.path());
        ASSERT_TRUE(db.db_create());
        for (const char* file : {"ledgerleaf.edb", "ledgerleaf.edt"})
            test::writeFileBytes(program.dir.file(file), test::readFileBytes(elsewhere.file(file)));
    }
    program.dialogs.clear();
    program.dialogs.expectMessage();
    name = guardName();
    start();
    EXPECT_THAT(program.dialogs.unexpected(), IsEmpty());
    ASSERT_EQ(program.dialogs.shown().size(), 1u);
    EXPECT_THAT(program.dialogs.shown()[0].text, HasSubstr("现在的日记文件却没有加密"));
    ASSERT_NE(sequence->desk(), nullptr);
    EXPECT_EQ(program.db.record_count(), 0);
}

TEST_F(ProtectionMemoryStartTest, RemovingThePasswordIsNotTakenForADroppedProtection) {
    program.createAndOpen();
    ASSERT_TRUE(program.facility.set_password(kOldPassword));
    program.facility.close_all();
    start();
    cover.passwordEdit()->setText(QString::fromStdString(kOldPassword));
    sequence->confirm_start_password();
    test::settle();
    ASSERT_NE(sequence->desk(), nullptr);
    // The padlock's flow: old password, then an empty new one.
    program.dialogs.expectInput(kOldPassword);
    program.dialogs.expectInput("");
    program.dialogs.expectMessage();
    auto* padlock = sequence->desk()->findChild<QLabel*>(QStringLiteral("已锁图片框"));
    ASSERT_NE(padlock, nullptr);
    QTest::mouseDClick(padlock, Qt::LeftButton);
    test::settle();
    EXPECT_THAT(program.dialogs.unexpected(), IsEmpty());
    EXPECT_FALSE(program.facility.is_encrypted("ledgerleaf"));
    sequence.reset();
    program.facility.close_all();

    program.dialogs.clear();
    name = guardName();
    start();
    EXPECT_THAT(program.dialogs.shown(), IsEmpty());
    ASSERT_NE(sequence->desk(), nullptr);
}

}  // namespace
}  // namespace ledgerleaf
