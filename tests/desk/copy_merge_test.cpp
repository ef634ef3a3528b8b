// Other copies of the diary merged from the desk: the copies a sync service left beside the
// diary offered when the desk opens (an incomplete one only told), and "合并另一份日记…" on the
// skin's menu merging a picked protected pair with its own password.
#include <gmock/gmock.h>

#include <QContextMenuEvent>
#include <QMenu>

#include "core/utf8_path.h"
#include "desk/backup_menu.h"
#include "desk_test_base.h"
#include "store/backup_folder.h"
#include "store/diary_merge.h"

namespace ledgerleaf {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class CopyMergeDeskTest : public test::DeskTestBase {
  protected:
    void SetUp() override {
        DeskTestBase::SetUp();
        today = datePart(program.clock.today());
        addDay(today - 1, "这台电脑写的");
    }
    // The diary as it is now, copied to `folder` under `stem`, then changed there by `edit`
    // (opened with `password` when given).
    void copyDiary(const fs::path& folder, const std::string& stem,
                   const std::function<void(MemoDatabase&)>& edit) {
        test::TempDir place;
        for (const std::string ext : {".edb", ".edt"})
            fs::copy_file(program.dir.file("ledgerleaf" + ext), place.file("ledgerleaf" + ext));
        {
            RecordFacility facility(place.path(), KdfParams{1, 8u << 10});
            MemoDatabase copy(facility, place.path());
            ASSERT_TRUE(copy.db_open());
            edit(copy);
        }
        for (const std::string ext : {".edb", ".edt"})
            fs::copy_file(place.file("ledgerleaf" + ext), folder / pathFromUtf8(stem + ext));
    }
    void openMergeDesk(std::function<std::optional<fs::path>()> choose = {}) {
        DeskServices services{program.db, program.dialogs, program.clock, program.exit,
                              program.dir.path()};
        services.chooseDiaryFile = [this, choose](const std::string& title, const fs::path&) {
            chooserTitles.push_back(title);
            return choose ? choose() : std::nullopt;
        };
        desk = std::make_unique<DeskWindow>(services);
        desk->show();
        test::settle();
    }
    std::string memoOf(double date) {
        return program.db.find_day(date) ? program.db.read_memo() : std::string("（没有这一天）");
    }

    double today = 0;
    std::vector<std::string> chooserTitles;
};

TEST_F(CopyMergeDeskTest, CopiesBesideTheDiaryAreOfferedAndMergedWhenTheDeskOpens) {
    const std::string dropbox = "ledgerleaf (PC-B's conflicted copy 2026-12-13)";
    copyDiary(program.dir.path(), dropbox, [&](MemoDatabase& copy) {
        ASSERT_TRUE(copy.add_day(today, "另一台电脑写的", {}));
        ASSERT_TRUE(copy.find_day(today - 1));
        ASSERT_TRUE(copy.write_field(kFieldMemo, std::string("另一台改过")));
    });
    // A copy whose .edt belongs to another diary: found by its .edb, never merged.
    fs::copy_file(program.dir.file("ledgerleaf.edb"), program.dir.file("ledgerleaf-副本.edb"));
    {
        test::TempDir other;
        RecordFacility facility(other.path(), KdfParams{1, 8u << 10});
        MemoDatabase db(facility, other.path());
        ASSERT_TRUE(db.db_create());
        fs::copy_file(other.file("ledgerleaf.edt"), program.dir.file("ledgerleaf-副本.edt"));
    }

    program.dialogs.expectMessage(MessageAnswer::Yes);  // the offer
    program.dialogs.expectMessage();                    // the summary
    program.dialogs.expectMessage();                    // the incomplete copy
    openMergeDesk();
    const auto& shown = program.dialogs.shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_THAT(shown[0].text, HasSubstr("“" + dropbox + "”（Dropbox，"));
    EXPECT_THAT(shown[0].text, HasSubstr("与本日记有 2 天不同"));
    EXPECT_THAT(shown[0].text, HasSubstr("是否现在合并？"));
    EXPECT_THAT(shown[1].text, HasSubstr("新增 1 天，合并 1 天"));
    EXPECT_THAT(shown[1].text, HasSubstr("已移到“备份\\已合并”文件夹"));
    EXPECT_THAT(shown[2].text, HasSubstr("“ledgerleaf-副本.edb”"));
    EXPECT_THAT(shown[2].text, HasSubstr("不完整"));
    EXPECT_EQ(program.dialogs.pending(), 0u);

    EXPECT_EQ(memoOf(today), "另一台电脑写的");
    // Both texts of the day written on both computers, the other one named by its computer.
    EXPECT_THAT(memoOf(today - 1), ::testing::StartsWith("这台电脑写的\n—— 另一份（PC-B 20"));
    EXPECT_THAT(memoOf(today - 1), ::testing::EndsWith("）——\n另一台改过"));
    // The desk shows the merged day: today's memo in the editor and the month list.
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("另一台电脑写的"));
    EXPECT_TRUE(fs::exists(program.dir.file("备份/已合并/" + dropbox + ".edb")));
    EXPECT_FALSE(fs::exists(program.dir.file(dropbox + ".edb")));
    EXPECT_TRUE(fs::exists(program.dir.file("ledgerleaf-副本.edb"))) << "left as it was";
    EXPECT_FALSE(listBackupFolders(backupRootOf(program.dir.path())).empty())
        << "the diary was backed up first";

    // Shown again (back from the bookend bar), the incomplete copy is not told twice.
    desk->hide();
    desk->show();
    test::settle();
    EXPECT_EQ(program.dialogs.shown().size(), 3u);
}

TEST_F(CopyMergeDeskTest, TheMenuEntryMergesAPickedProtectedDiaryWithItsOwnPassword) {
    test::TempDir stick;
    copyDiary(stick.path(), "ledgerleaf", [&](MemoDatabase& copy) {
        ASSERT_TRUE(copy.find_day(today - 1));
        ASSERT_TRUE(copy.write_field(kFieldMemo, std::string("U盘上的另一份")));
        ASSERT_TRUE(copy.facility().set_password("乙的密码"));
    });
    openMergeDesk([&] { return std::optional<fs::path>(stick.file("ledgerleaf.edt")); });
    ASSERT_TRUE(program.dialogs.shown().empty());

    QWidget* skin = child<QWidget>("界面模板图片框");
    const QPoint at(6, 300);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, skin->mapToGlobal(at));
    QCoreApplication::sendEvent(skin, &click);
    test::settle();
    QMenu* menu = desk->backupMenu().menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions()[2]->text(), QStringLiteral("合并另一份日记…"));

    program.dialogs.expectMessage(MessageAnswer::Yes);  // the question
    program.dialogs.expectInput("甲的密码");            // a wrong password ...
    program.dialogs.expectMessage(MessageAnswer::Yes);  // ... typed again
    program.dialogs.expectInput("乙的密码");
    program.dialogs.expectMessage();  // the summary
    menu->actions()[2]->trigger();
    test::settle();
    EXPECT_EQ(chooserTitles, std::vector<std::string>{"合并另一份日记"});
    const auto& shown = program.dialogs.shown();
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_THAT(shown[0].text, HasSubstr("有密码保护"));
    EXPECT_THAT(shown[3].text, HasSubstr("有密码保护，请输入它的密码"));
    EXPECT_THAT(shown[4].text, HasSubstr("新增 0 天，合并 1 天"));
    EXPECT_EQ(program.dialogs.pending(), 0u);

    const std::string joined = memoOf(today - 1);
    EXPECT_THAT(joined, HasSubstr("这台电脑写的\n—— 另一份（ledgerleaf "));
    EXPECT_THAT(joined, HasSubstr("）——\nU盘上的另一份"));
    EXPECT_FALSE(program.db.facility().is_encrypted("ledgerleaf"))
        << "the diary's protection stays";
    EXPECT_FALSE(fs::exists(stick.file("ledgerleaf.edb")));
    EXPECT_TRUE(fs::exists(program.dir.file("备份/已合并/ledgerleaf.edt")));
}

}  // namespace
}  // namespace ledgerleaf
