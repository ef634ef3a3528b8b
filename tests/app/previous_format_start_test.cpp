// The start of the program on a diary written by the build before the record fingerprints
// (format version 1): it opens as usual, a protected one after its password, and is never
// reported as damaged.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "app/cover_window.h"
#include "app/start_sequence.h"
#include "desk/desk_window.h"
#include "desk_fixture.h"

namespace ledgerleaf {
namespace {

namespace fs = std::filesystem;
using test::ProgramFixture;
using test::settle;
using ::testing::IsEmpty;

// Gives each start a guard name no earlier start holds, from the process id and a growing counter.
std::string uniqueGuardName() {
    static int n = 0;
    return "ledgerleaf-format-test-" + std::to_string(QCoreApplication::applicationPid()) + "-" +
           std::to_string(++n);
}

// The parameter chooses the protected pair when true and the plain one when false.
class PreviousFormatStartTest : public ::testing::TestWithParam<bool> {
  protected:
    void start() {
        services = std::make_unique<AppServices>(
            AppServices{program.dir.path(), program.dialogs, program.clock, program.exit,
                        program.facility, program.db, uniqueGuardName()});
        sequence = std::make_unique<StartSequence>(*services, cover);
        sequence->run();
        settle();
    }

    ProgramFixture program;
    CoverWindow cover;
    std::unique_ptr<AppServices> services;
    std::unique_ptr<StartSequence> sequence;
};

TEST_P(PreviousFormatStartTest, OpensTheDeskWithTheDiary) {
    const bool protectedPair = GetParam();
    // LEDGERLEAF_STORE_FIXTURES names a folder of stored format-1 pairs. Both files are copied,
    // because the start needs the table and its companion together.
    const fs::path fixture =
        fs::path(LEDGERLEAF_STORE_FIXTURES) / "format1" / (protectedPair ? "protected" : "plain");
    for (const char* file : {"ledgerleaf.edb", "ledgerleaf.edt"})
        fs::copy_file(fixture / file, program.dir.file(file));

    start();
    // The password field shows only for the protected pair, which also means the plain pair opened
    // with no prompt.
    EXPECT_EQ(cover.passwordEdit()->isVisible(), protectedPair);
    if (protectedPair) {
        cover.passwordEdit()->setText(QString::fromUtf8("旧密码"));
        cover.confirmButton()->click();
        settle();
    }
    // No box of any kind was shown, and in particular no damage report.
    EXPECT_THAT(program.dialogs.shown(), IsEmpty());
    ASSERT_NE(sequence->desk(), nullptr);
    EXPECT_TRUE(sequence->desk()->isVisible());
    EXPECT_FALSE(program.exit.ended());
    // The fixture pair holds a record keyed by this day number, with a two-line memo and a jpg
    // extension.
    ASSERT_TRUE(program.db.find_day(45003));
    EXPECT_EQ(program.db.read_memo(), "第三天，去了图书馆。\n第二行");
    EXPECT_EQ(program.db.read_extension(), "jpg");
}

// The names Plain and Protected mark the two instances.
INSTANTIATE_TEST_SUITE_P(Pairs, PreviousFormatStartTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Protected" : "Plain"; });

}  // namespace
}  // namespace ledgerleaf
