/*
 * Loads the memo editor's font and background colour from config.ini in the program directory, and
 * writes them back when the user picks new ones. load_appearance sets the settings path that
 * chooseFont, colourChosen and reportWriteFailure all use, so it must run first. Each choice is
 * applied to the memo panel before it is written. A failed write only brings a message, and the
 * choice stays in force for the session.
 */
#include "desk/appearance.h"

#include <QFont>
#include <cstdlib>

#include "core/date_time.h"
#include "desk/desk_services.h"
#include "desk/memo_panel.h"
#include "platform/dialogs.h"
#include "platform/font_dialog.h"
#include "platform/ini_file.h"
#include "platform/widgets/colour_value.h"

namespace ledgerleaf {

namespace {

constexpr const char* kFontSection = "字体设置";
constexpr const char* kBackgroundSection = "背景颜色设置";
constexpr const char* kBackgroundKey = "背景颜色";
// The background used when the file holds no background value.
constexpr std::uint32_t kWhite = 16777215;
constexpr const char* kWriteFailed =
    "无法把设置写入 config.ini，请检查程序所在文件夹是否可以写入。本次的选择仍然有效。";
constexpr const char* kTooLarge =
    "config.ini 文件太大（超过1MB），不是本程序写的设置文件，可能已损坏，没有改动它。"
    "本次的选择仍然有效。";

// Whether the settings are there to be read: a settings file too large to be one is taken as
// missing, so the editor keeps the font and colours of its form.
bool readable(const IniFile& ini) {
    return ini.exists() && !ini.tooLarge();
}

// A number as the settings file holds it: its leading decimal integer, 0 when there is none.
long long numberFrom(const std::string& text) {
    // strtoll stops at the first non-digit. So "12pt" gives 12, while "abc" or an empty value
    // gives 0, which applyFont treats as the default size.
    return std::strtoll(text.c_str(), nullptr, 10);
}

FontChoice readFont(const IniFile& ini) {
    FontChoice f;
    f.name = ini.read(kFontSection, "字体名称");
    f.size = int(numberFrom(ini.read(kFontSection, "字体大小")));
    f.colour = std::uint32_t(numberFrom(ini.read(kFontSection, "文本颜色")));
    // Only the exact text 真 turns a style on; any other value, or a missing one, leaves it off.
    f.bold = ini.read(kFontSection, "加粗") == "真";
    f.italic = ini.read(kFontSection, "倾斜") == "真";
    f.underline = ini.read(kFontSection, "下划线") == "真";
    f.strikeOut = ini.read(kFontSection, "删除线") == "真";
    return f;
}

}  // namespace

Appearance::Appearance(MemoPanel& memo, DeskServices& services, FontDialog& fontDialog)
    : memo_(memo), services_(services), fontDialog_(fontDialog) {}

namespace {

void applyFont(MemoPanel& memo, const FontChoice& f) {
    // Starting from the editor's current font keeps its family and size when the choice leaves
    // them out.
    QFont font = memo.editorFont();
    // An empty name or a size of 0 leaves the platform's defaults.
    if (!f.name.empty())
        font.setFamily(QString::fromStdString(f.name));
    if (f.size > 0)
        font.setPointSize(f.size);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeOut);
    memo.setEditorFont(font, colourFromValue(f.colour));
}

// The dialog's preset when there is no readable settings file: the font and text colour the editor
// shows now.
FontChoice currentFont(const MemoPanel& memo) {
    const QFont font = memo.editorFont();
    return FontChoice{font.family().toStdString(),
                      font.pointSize(),
                      colourValue(memo.textColour()),
                      font.bold(),
                      font.italic(),
                      font.underline(),
                      font.strikeOut()};
}

}  // namespace

void Appearance::reportWriteFailure() {
    // Opens the file again to tell a too-large file apart from any other failure, since the write
    // only returns false.
    services_.dialogs.message(IniFile(settingsFile_).tooLarge() ? kTooLarge : kWriteFailed,
                              kAttention);
}

void Appearance::load_appearance() {
    // Every later read and write uses this path, so the other methods need this call first.
    settingsFile_ = services_.programDir / "config.ini";
    const IniFile ini(settingsFile_);
    if (!readable(ini))
        return;
    applyFont(memo_, readFont(ini));
    // A missing background key gives white, while a present but non-numeric one gives the value 0.
    const std::string background = ini.read(kBackgroundSection, kBackgroundKey);
    memo_.setBackground(
        colourFromValue(background.empty() ? kWhite : std::uint32_t(numberFrom(background))));
}

void Appearance::chooseFont() {
    IniFile ini(settingsFile_);
    FontChoice preset = currentFont(memo_);
    if (readable(ini)) {
        // The saved font takes precedence over what the editor shows, and the picker is shown the
        // saved background.
        preset = readFont(ini);
        memo_.showPickerColour(colourFromValue(
            std::uint32_t(numberFrom(ini.read(kBackgroundSection, kBackgroundKey)))));
    }
    const FontChoice chosen = fontDialog_.choose(preset);
    // The font is applied before the write, so the choice holds even when writing fails.
    applyFont(memo_, chosen);
    // One write of the file for the whole section: a failure leaves the old font, never a mix.
    const bool written = ini.write(kFontSection, {{"字体名称", chosen.name},
                                                  {"字体大小", numberText(chosen.size)},
                                                  {"文本颜色", numberText(chosen.colour)},
                                                  {"加粗", boolText(chosen.bold)},
                                                  {"倾斜", boolText(chosen.italic)},
                                                  {"下划线", boolText(chosen.underline)},
                                                  {"删除线", boolText(chosen.strikeOut)}});
    if (!written)
        reportWriteFailure();
}

void Appearance::colourChosen(const QColor& colour) {
    // As with the font, the colour is applied first and stays even when the write below fails.
    memo_.setBackground(colour);
    IniFile ini(settingsFile_);
    if (!ini.write(kBackgroundSection, kBackgroundKey, numberText(colourValue(colour))))
        reportWriteFailure();
}

}  // namespace ledgerleaf
