// The memo editor's font and background colour: chosen, applied at once, kept in config.ini
// and applied again at the next start.
#include <gmock/gmock.h>

#include <QPushButton>

#include "desk/appearance.h"
#include "desk_test_base.h"
#include "platform/font_dialog.h"
#include "platform/ini_file.h"
#include "platform/widgets/colour_picker.h"
#include "platform/widgets/colour_value.h"

namespace ledgerleaf {
namespace {

// A font dialog that answers with a given choice (OK) or with its preset (Cancel).
class ScriptedFontDialog : public FontDialog {
  public:
    std::optional<FontChoice> answer;  // nothing: Cancel
    std::vector<FontChoice> presets;
    // Records every preset the desk offers, so tests can check what the dialog was opened with,
    // then answers with the scripted choice if one is set.
    FontChoice choose(const FontChoice& preset) override {
        presets.push_back(preset);
        return answer ? *answer : preset;
    }
};

class AppearanceTest : public test::DeskTestBase {
  protected:
    void openDeskWithDialogs() {
        // The font dialog goes in last, so the desk's font button reaches the scripted dialog
        // instead of a real one.
        DeskServices services{program.db,   program.dialogs,    program.clock,
                              program.exit, program.dir.path(), 0,
                              {},           &fontDialog};
        desk = std::make_unique<DeskWindow>(services);
        desk->show();
        test::settle();
    }
    // Opens config.ini afresh on each call, so it reports what is on disk at that moment.
    std::string iniValue(const char* section, const char* key) const {
        return IniFile(program.dir.file("config.ini")).read(section, key);
    }
    std::string iniText() const { return test::readFileBytes(program.dir.file("config.ini")); }
    void pickColour(const QColor& colour) {
        auto* picker = child<ColourPicker>("颜色选择器");
        // The chooser ignores the colour it is offered and returns the one given, so the click
        // applies that colour without a real dialog.
        picker->setChooser([colour](const QColor&) { return colour; });
        QTest::mouseClick(picker, Qt::LeftButton);
    }

    ScriptedFontDialog fontDialog;
};

TEST_F(AppearanceTest, WithoutAFileTheEditorKeepsItsLookAndTheFirstChoicesMakeTheFile) {
    openDeskWithDialogs();
    EXPECT_FALSE(std::filesystem::exists(program.dir.file("config.ini")));
    EXPECT_EQ(editor()->palette().color(QPalette::Base), QColor(Qt::white));

    // These flags come out as bold, no italic, underline and no strike-out in the checks below.
    // The colour value 0x0000FF is stored blue-green-red, so it shows as pure red and is written
    // as its decimal 255.
    fontDialog.answer = FontChoice{"WenQuanYi Micro Hei", 14, 0x0000FF, true, false, true, false};
    child<QPushButton>("字体设置按钮")->click();
    EXPECT_EQ(editor()->font().pointSize(), 14);
    EXPECT_TRUE(editor()->font().bold());
    EXPECT_TRUE(editor()->font().underline());
    EXPECT_FALSE(editor()->font().italic());
    EXPECT_EQ(editor()->palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_EQ(iniValue("字体设置", "字体名称"), "WenQuanYi Micro Hei");
    EXPECT_EQ(iniValue("字体设置", "字体大小"), "14");
    EXPECT_EQ(iniValue("字体设置", "文本颜色"), "255");
    EXPECT_EQ(iniValue("字体设置", "加粗"), "真");
    EXPECT_EQ(iniValue("字体设置", "倾斜"), "假");
    EXPECT_EQ(iniValue("字体设置", "下划线"), "真");
    EXPECT_EQ(iniValue("字体设置", "删除线"), "假");
    // Choosing a font writes no background section; that section appears only once a colour is
    // picked.
    EXPECT_EQ(iniText().find("背景颜色设置"), std::string::npos);

    pickColour(QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(editor()->palette().color(QPalette::Base), QColor(0x12, 0x34, 0x56));
    // QColor(0x12, 0x34, 0x56) packs with red in the lowest byte, giving 0x563412, and is written
    // as that number in decimal.
    EXPECT_EQ(iniValue("背景颜色设置", "背景颜色"), std::to_string(0x563412));
    // Saving the background leaves the font values already in the file in place.
    EXPECT_EQ(iniValue("字体设置", "字体大小"), "14");
}

TEST_F(AppearanceTest, TheNextStartAppliesWhatTheFileHolds) {
    IniFile ini(program.dir.file("config.ini"));
    ASSERT_TRUE(ini.write("字体设置", "字体名称", "DejaVu Serif"));
    ASSERT_TRUE(ini.write("字体设置", "字体大小", "17"));
    ASSERT_TRUE(ini.write("字体设置", "文本颜色", std::to_string(0x00FF00)));
    ASSERT_TRUE(ini.write("字体设置", "倾斜", "真"));
    ASSERT_TRUE(ini.write("字体设置", "删除线", "真"));
    ASSERT_TRUE(ini.write("字体设置", "加粗", "假"));
    // 0x80FFFF holds blue 0x80, green 0xFF and red 0xFF, hence the QColor(255, 255, 128) expected
    // below.
    ASSERT_TRUE(ini.write("背景颜色设置", "背景颜色", std::to_string(0x80FFFF)));
    openDeskWithDialogs();
    EXPECT_EQ(editor()->font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(editor()->font().pointSize(), 17);
    EXPECT_TRUE(editor()->font().italic());
    EXPECT_TRUE(editor()->font().strikeOut());
    EXPECT_FALSE(editor()->font().bold());
    EXPECT_FALSE(editor()->font().underline());
    EXPECT_EQ(editor()->palette().color(QPalette::Text), QColor(0, 255, 0));
    EXPECT_EQ(editor()->palette().color(QPalette::Base), QColor(255, 255, 128));
}

TEST_F(AppearanceTest, AFileWithOnlyTheBackgroundLeavesTheFontAtThePlatformDefaults) {
    IniFile ini(program.dir.file("config.ini"));
    // With red in the lowest byte, 255 is pure red.
    ASSERT_TRUE(ini.write("背景颜色设置", "背景颜色", "255"));
    openDeskWithDialogs();
    // With no font section, the editor keeps a platform font of positive size, not bold, with
    // black text.
    EXPECT_GT(editor()->font().pointSize(), 0);
    EXPECT_FALSE(editor()->font().bold());
    EXPECT_EQ(editor()->palette().color(QPalette::Text), QColor(Qt::black));
    EXPECT_EQ(editor()->palette().color(QPalette::Base), QColor(255, 0, 0));
}

TEST_F(AppearanceTest, CancellingTheFontDialogWritesThePresetValuesBack) {
    IniFile ini(program.dir.file("config.ini"));
    ASSERT_TRUE(ini.write("字体设置", "字体名称", "DejaVu Sans"));
    ASSERT_TRUE(ini.write("字体设置", "字体大小", "11"));
    ASSERT_TRUE(ini.write("字体设置", "加粗", "真"));
    ASSERT_TRUE(ini.write("背景颜色设置", "背景颜色", std::to_string(0x00FFFF)));
    openDeskWithDialogs();
    fontDialog.answer.reset();
    child<QPushButton>("字体设置按钮")->click();
    ASSERT_EQ(fontDialog.presets.size(), 1u);
    // The preset is built from the file, with zero for the missing text colour and false for the
    // flags the file lacks.
    EXPECT_EQ(fontDialog.presets[0], (FontChoice{"DejaVu Sans", 11, 0, true, false, false, false}));
    // The stored 0x00FFFF has no blue and full green and red, so the picker shows yellow.
    EXPECT_EQ(child<ColourPicker>("颜色选择器")->colour(), QColor(255, 255, 0));
    EXPECT_EQ(iniValue("字体设置", "字体大小"), "11");
    // Cancel still writes the whole preset back, so keys absent before, such as the text colour
    // and the italic flag, now hold 0 and 假.
    EXPECT_EQ(iniValue("字体设置", "文本颜色"), "0");
    EXPECT_EQ(iniValue("字体设置", "加粗"), "真");
    EXPECT_EQ(iniValue("字体设置", "倾斜"), "假");
    EXPECT_EQ(editor()->font().pointSize(), 11);
}

// A settings file larger than any this program writes (1 MB) is taken as missing: the editor
// keeps its look, and the choices of the run apply but do not replace the file, which the user
// is told. A file of exactly 1 MB is still read.
TEST_F(AppearanceTest, AnOversizedFileIsTakenAsMissingAndLeftAsItIs) {
    for (const bool oversized : {false, true}) {
        SCOPED_TRACE(oversized ? "one byte beyond" : "at the limit");
        program.dialogs.clear();
        desk.reset();
        const auto file = program.dir.file("config.ini");
        std::filesystem::remove(file);
        IniFile ini(file);
        ASSERT_TRUE(ini.write("字体设置", "字体大小", "30"));
        ASSERT_TRUE(ini.write("背景颜色设置", "背景颜色", "255"));
        std::string bytes = test::readFileBytes(file);
        // The first pass builds a file of exactly kMaxBytes, which is still read. The second adds
        // one byte, which makes the desk treat the file as missing.
        const std::size_t target = IniFile::kMaxBytes + (oversized ? 1 : 0);
        // The padding is a comment line: the semicolon and CRLF add three bytes beyond the x run,
        // hence the minus three.
        bytes += ";" + std::string(target - bytes.size() - 3, 'x') + "\r\n";
        ASSERT_EQ(bytes.size(), target);
        test::writeFileBytes(file, bytes);

        openDeskWithDialogs();
        if (!oversized) {
            EXPECT_EQ(editor()->font().pointSize(), 30);
            EXPECT_EQ(editor()->palette().color(QPalette::Base), QColor(255, 0, 0));
            continue;
        }
        EXPECT_NE(editor()->font().pointSize(), 30);
        EXPECT_EQ(editor()->palette().color(QPalette::Base), QColor(Qt::white));
        // IniFile itself refuses the oversized file, so even the key written above reads back
        // empty.
        EXPECT_EQ(iniValue("字体设置", "字体大小"), "") << "the file is not read";

        fontDialog.answer = FontChoice{"DejaVu Sans", 15, 0, false, false, false, false};
        // One message is scripted ahead of each choice, the font here and the colour below, and
        // both carry the same text.
        program.dialogs.expectMessage();
        child<QPushButton>("字体设置按钮")->click();
        ASSERT_EQ(fontDialog.presets.size(), 1u);
        EXPECT_NE(fontDialog.presets[0].size, 30) << "the preset is the editor's own font";
        EXPECT_EQ(editor()->font().pointSize(), 15);
        program.dialogs.expectMessage();
        pickColour(QColor(0x12, 0x34, 0x56));
        EXPECT_EQ(editor()->palette().color(QPalette::Base), QColor(0x12, 0x34, 0x56));
        EXPECT_EQ(program.dialogs.texts(),
                  std::vector<std::string>(
                      2,
                      "config.ini 文件太大（超过1MB），不是本程序写的设置文件，可能已损坏，"
                      "没有改动它。本次的选择仍然有效。"));
        // Neither choice touched the file: its bytes are those written before the desk opened.
        EXPECT_EQ(test::readFileBytes(file), bytes);
    }
}

TEST_F(AppearanceTest, ColourValuesAreStoredBlueGreenRed) {
    // Red sits in the lowest byte and blue in the highest; 16777215 is 0xFFFFFF, white in either
    // order.
    EXPECT_EQ(colourValue(QColor(255, 0, 0)), 0x0000FFu);
    EXPECT_EQ(colourValue(QColor(0, 0, 255)), 0xFF0000u);
    EXPECT_EQ(colourFromValue(16777215), QColor(Qt::white));
    EXPECT_EQ(colourFromValue(0x00FF00), QColor(0, 255, 0));
}

}  // namespace
}  // namespace ledgerleaf
