// The diary's files replaced (a sync client renames the other computer's file over the name) or
// rewritten in place under the open desk: the next keystroke writes nothing over them, the
// diary is opened again, the typed text goes back on its day (after the other side's text where
// that day changed there too), and the user is told once.
#include <gmock/gmock.h>

#include <fstream>

#include "desk_test_base.h"
#include "platform/file_system.h"
#include "store/record_facility.h"

namespace ledgerleaf {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

enum class Arrival { RenamedOver, RewrittenInPlace };

struct OutsideCase {
    const char* name;
    Arrival arrival;
    bool otherChangedTheSameDay;
};

void PrintTo(const OutsideCase& c, std::ostream* os) {
    *os << c.name;
}

class OutsideChangeTest : public test::DeskTestBase,
                          public ::testing::WithParamInterface<OutsideCase> {
  protected:
    // The other computer's copy of the diary, taken while both were the same.
    void copyToOtherComputer() {
        for (const char* name : {"ledgerleaf.edb", "ledgerleaf.edt"})
            fs::copy_file(program.dir.file(name), other.file(name));
    }

    // What the other computer writes into its copy.
    void writeOnOtherComputer(bool sameDay) {
        RecordFacility facility(other.path(), KdfParams{1, 8u << 10});
        MemoDatabase db(facility, other.path());
        ASSERT_TRUE(db.db_open());
        if (sameDay) {
            ASSERT_TRUE(db.find_day(day(2011, 4, 10)));
            ASSERT_TRUE(db.write_field(kFieldMemo, std::string("另一台电脑写的")));
        }
        ASSERT_TRUE(db.add_day(day(2011, 4, 12), "十二号在另一台电脑写", {}));
    }

    // The other computer's files arrive in the diary folder.
    void arrive(Arrival how) {
        for (const char* name : {"ledgerleaf.edt", "ledgerleaf.edb"}) {
            if (how == Arrival::RenamedOver) {
                std::error_code ec;
                fs::rename(other.file(name), program.dir.file(name), ec);
                // Windows refuses to rename over a file the diary holds open; there a sync
                // client can only rewrite it in place (the other cases).
                if (ec)
                    GTEST_SKIP() << "renaming over an open file: " << ec.message();
                continue;
            }
            const std::string bytes = *readWholeFile(other.file(name));
            std::ofstream out(program.dir.file(name), std::ios::binary | std::ios::in);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            out.close();
            fs::resize_file(program.dir.file(name), bytes.size());
        }
    }

    test::TempDir other;
};

TEST_P(OutsideChangeTest, TypedTextAndTheOtherSidesTextAreBothKeptWithOneMessage) {
    const OutsideCase& c = GetParam();
    addDay(day(2011, 4, 3), "三号");
    addDay(day(2011, 4, 10), "本机原有");
    copyToOtherComputer();
    openDesk();
    editor()->setFocus();
    editor()->moveCursor(QTextCursor::End);
    test::typeText(editor(), QStringLiteral("，"));
    ASSERT_EQ(program.memoOnDisk(day(2011, 4, 10)), "本机原有，");

    writeOnOtherComputer(c.otherChangedTheSameDay);
    arrive(c.arrival);
    if (IsSkipped())
        return;
    program.dialogs.expectMessage();
    test::typeText(editor(), QStringLiteral("新写"));
    test::settle();

    const std::string expected =
        c.otherChangedTheSameDay ? "另一台电脑写的\n本机原有，新写" : "本机原有，新写";
    EXPECT_EQ(program.memoOnDisk(day(2011, 4, 10)), expected);
    EXPECT_EQ(program.memoOnDisk(day(2011, 4, 12)), "十二号在另一台电脑写");
    EXPECT_EQ(program.memoOnDisk(day(2011, 4, 3)), "三号");
    EXPECT_EQ(program.recordsOnDisk(), 3);
    EXPECT_EQ(editor()->toPlainText(), QString::fromStdString(expected));
    EXPECT_FALSE(program.exit.ended());
    ASSERT_EQ(program.dialogs.shown().size(), 1u);
    EXPECT_EQ(program.dialogs.shown()[0].title, "注意！");
    EXPECT_THAT(program.dialogs.shown()[0].text, HasSubstr("更换或改写"));
    EXPECT_THAT(program.dialogs.shown()[0].text, HasSubstr("2011年4月10日"));
    EXPECT_EQ(program.dialogs.shown()[0].text.find("两处的文字都已保留") != std::string::npos,
              c.otherChangedTheSameDay);
    // The reopened diary is shown: the other computer's day is in the month list.
    EXPECT_THAT(monthList()->texts(), ::testing::Contains(QStringLiteral("2011年4月12日")));

    // Typing goes on as usual, without another message.
    test::typeText(editor(), QStringLiteral("。"));
    EXPECT_EQ(program.memoOnDisk(day(2011, 4, 10)), expected + "。");
    EXPECT_EQ(program.dialogs.shown().size(), 1u);
    EXPECT_THAT(program.dialogs.unexpected(), IsEmpty());
    EXPECT_FALSE(pathExists(program.dir.file("ledgerleaf-未保存的文字.txt")));
}

INSTANTIATE_TEST_SUITE_P(
    Arrivals, OutsideChangeTest,
    ::testing::Values(OutsideCase{"RenamedOverSameDay", Arrival::RenamedOver, true},
                      OutsideCase{"RenamedOverOtherDay", Arrival::RenamedOver, false},
                      OutsideCase{"RewrittenSameDay", Arrival::RewrittenInPlace, true},
                      OutsideCase{"RewrittenOtherDay", Arrival::RewrittenInPlace, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ledgerleaf
