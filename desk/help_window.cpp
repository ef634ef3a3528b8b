/*
 * Builds the modal help dialog out of fixed-position children: a scaled side picture, two sunken
 * rules, a read-only text box and two centred links. The text box first shows the no-readme
 * notice. When readme.txt in the program directory can be read within kMaxReadmeBytes, the decoded
 * readme replaces the notice. Every child is parented to the dialog, so Qt deletes them with it
 * and the helpers' returned pointers need not be kept.
 */
#include "desk/help_window.h"

#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>

#include "desk/desk_font.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/text_file_decoding.h"
#include "platform/widgets/screen_picture.h"
#include "resources/resource_paths.h"

namespace ledgerleaf {

namespace {

constexpr const char* kNoReadme =
    "注意：\n\n没有找到说明文件，无法为您提供详细的操作指导。\n\n"
    "为了能够顺利的使用本软件，建议您到官方网站上了解软件的详细情况。";
constexpr const char* kHomepage = "https://ledgerleaf.example.org/";
constexpr const char* kMail = "mailto:support@ledgerleaf.example.org";

// A label drawn as a sunken horizontal frame line, owned by `parent`.
QLabel* rule(QWidget* parent, const QString& name, const QRect& place) {
    auto* line = new QLabel(parent);
    line->setObjectName(name);
    line->setGeometry(place);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The text is a rich-text anchor to `target` showing `text`. With external links on, a click hands
// the target to the system instead of only emitting linkActivated. The tooltip shows the raw
// target.
QLabel* link(QWidget* parent, const QString& name, const QString& text, const char* target,
             const QRect& place) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setAlignment(Qt::AlignCenter);
    label->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(QString::fromUtf8(target), text));
    label->setTextFormat(Qt::RichText);
    label->setOpenExternalLinks(true);
    label->setToolTip(QString::fromUtf8(target));
    return label;
}

}  // namespace

HelpWindow::HelpWindow(const std::filesystem::path& programDir, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("说明窗口"));
    setWindowTitle(QStringLiteral("软件说明"));
    setModal(true);
    setFixedSize(kWidth, kHeight);
    setFont(DeskFont::font());

    auto* side = new QLabel(this);
    side->setObjectName(QStringLiteral("图片框1"));
    side->setGeometry(0, 0, 120, 338);
    side->setPixmap(screenPicture(QString::fromUtf8(kSkinHelpSide)));
    side->setScaledContents(true);
    rule(this, QStringLiteral("标签2"), {123, 40, 357, 10});
    rule(this, QStringLiteral("标签3"), {123, 288, 357, 10});

    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("说明显示框"));
    text_->setGeometry(144, 56, 320, 232);
    text_->setReadOnly(true);
    text_->setPlainText(QString::fromUtf8(kNoReadme));
    const std::filesystem::path readme = programDir / "readme.txt";
    // A readme beyond kMaxReadmeBytes is not a help text; like one that cannot be read, it
    // leaves the default text.
    if (const auto bytes = readFileUpTo(readme, kMaxReadmeBytes))
        text_->setPlainText(readmeText(*bytes));

    link(this, QStringLiteral("超级链接框1"), QStringLiteral("官方主页"), kHomepage,
         {184, 304, 80, 24});
    link(this, QStringLiteral("超级链接框2"), QStringLiteral("联系信箱"), kMail,
         {344, 304, 80, 24});
}

// The readme as shown, or the notice when none was read.
QString HelpWindow::text() const {
    return text_->toPlainText();
}

// Static, so the decoding can be used without a dialog.
QString HelpWindow::readmeText(const std::string& bytes) {
    return QString::fromStdString(decodeTextFile(bytes, CodePage::system()));
}

}  // namespace ledgerleaf
