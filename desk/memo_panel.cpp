/*
 * Builds the memo page on a one-tab folder on the skin and offers it to the desk as plain calls
 * and signals. The editor's textChanged goes straight to memoEdited. showMemo blocks that signal
 * while it loads a day, and appendToMemo does not, so only user changes are reported. Font, text
 * colour and page colour all rewrite the editor's palette, and the inactive highlight colours are
 * kept equal to the page and text colours, so a selection disappears when focus leaves.
 */
#include "desk/memo_panel.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>

#include "desk/control_factory.h"
#include "desk/desk_font.h"
#include "desk/desk_texts.h"
#include "desk/open_composition.h"
#include "desk/search_highlight.h"
#include "desk/window_dragger.h"
#include "platform/widgets/colour_picker.h"
#include "platform/widgets/file_drop_target.h"
#include "platform/widgets/frame_overlay.h"
#include "platform/widgets/tab_folder.h"
#include "resources/resource_paths.h"

namespace ledgerleaf {

namespace cf = control_factory;

// The panel is a child of `window`, so Qt deletes it with the window. Widgets belong to their
// parents, and highlight_ is owned here.
MemoPanel::MemoPanel(QWidget& skin, QWidget& window) : QObject(&window) {
    folder_ = new TabFolder({QStringLiteral("日志备忘")}, &skin);
    folder_->setObjectName(QStringLiteral("备忘背景选择夹"));
    folder_->setGeometry(512, 39, 375, 480);
    QWidget* page = folder_->page(0);

    dayLabel_ = cf::transparentLabel(page, QStringLiteral("今日提醒标签"), QString(),
                                     {70, 0, 85, 18}, QColor(0, 0, 255));
    dayLabel_->setToolTip(QString::fromUtf8(desk_texts::kTipDayLabel));
    // The widest dates (two-digit month and day) need the smaller size in its 85 pixels.
    dayLabel_->setFont(DeskFont::font(DeskFont::kSmallPointSize));
    fontButton_ = cf::flatButton(page, QStringLiteral("字体设置按钮"), QStringLiteral("字体设置"),
                                 {163, 0, 50, 18});
    colourLabel_ = cf::plainLabel(page, QStringLiteral("背景色标签"), QStringLiteral("背景色设置"),
                                  {214, 0, 64, 18});
    colourPicker_ = new ColourPicker(page);
    colourPicker_->setObjectName(QStringLiteral("颜色选择器"));
    colourPicker_->setGeometry(280, 0, 40, 18);
    // White matches the editor's starting page colour set below.
    colourPicker_->setColour(Qt::white);

    separator_ = cf::plainLabel(page, QStringLiteral("标签1"), QString(), {322, 0, 3, 18});
    separator_->setFrameShape(QFrame::VLine);
    separator_->setFrameShadow(QFrame::Sunken);

    calculatorButton_ = cf::flatButton(page, QStringLiteral("计算器按钮"), QString(),
                                       {327, 0, 20, 16}, QString::fromUtf8(kIconCalculator));
    calculatorButton_->setToolTip(QString::fromUtf8(desk_texts::kTipCalculator));
    panelButton_ = cf::flatButton(page, QStringLiteral("图片面板按钮"), QString(), {348, 0, 24, 16},
                                  QString::fromUtf8(kIconPicturePanel));
    panelButton_->setToolTip(QString::fromUtf8(desk_texts::kTipPanelButton));

    editor_ = new QPlainTextEdit(page);
    editor_->setObjectName(QStringLiteral("备忘编辑框"));
    editor_->setGeometry(4, 24, 365, 448);
    editor_->setFrameShape(QFrame::StyledPanel);
    editor_->setFrameShadow(QFrame::Sunken);
    FrameOverlay::attach(*editor_);
    editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The vertical bar is always on, so the wrap width does not change when a long memo needs
    // scrolling.
    editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    editor_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab leaves the editor for the calendar and the lists, as in a dialog.
    editor_->setTabChangesFocus(true);
    // Black on white; the selection is hidden while the editor has no focus.
    QPalette pal = editor_->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    // setEditorFont and setBackground keep Highlight equal to Base and HighlightedText equal to
    // Text in the inactive group, which is what hides the selection.
    pal.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    editor_->setPalette(pal);

    panelButtonDrop_ = new FileDropTarget(QStringLiteral("拖放对象1"), page);

    // The status line belongs to the window, not the page. At y 520 it lies just below the folder,
    // which ends at 519 (39 + 480).
    saveStatus_ = cf::transparentLabel(&window, QStringLiteral("备忘状态栏标签"),
                                       QString::fromUtf8(desk_texts::kSaveStatus),
                                       {520, 520, 350, 20}, QColor(255, 255, 0));
    saveStatus_->hide();

    highlight_ = std::make_unique<SearchHighlight>(editor_);
    composition_ = new OpenComposition(*editor_);

    // The signal is forwarded to a signal, so every textChanged the editor emits becomes
    // memoEdited.
    connect(editor_, &QPlainTextEdit::textChanged, this, &MemoPanel::memoEdited);
    connect(fontButton_, &QPushButton::clicked, this, &MemoPanel::fontRequested);
    connect(colourPicker_, &ColourPicker::colourChosen, this, &MemoPanel::colourChosen);
    connect(calculatorButton_, &QPushButton::clicked, this, &MemoPanel::calculatorRequested);
    connect(panelButton_, &QPushButton::clicked, this, &MemoPanel::panelToggleRequested);
    connect(panelButtonDrop_, &FileDropTarget::filesDropped, this,
            &MemoPanel::fileDroppedOnPanelButton);
}

MemoPanel::~MemoPanel() = default;

void MemoPanel::showDayLabel(const QString& text) {
    dayLabel_->setText(text);
}

void MemoPanel::showMemo(const QString& text) {
    // The blocker keeps the load from emitting memoEdited. The composition is told after the new
    // text is in.
    const QSignalBlocker block(editor_);
    editor_->setPlainText(text);
    composition_->textReplaced();
}

QString MemoPanel::dayLabel() const {
    return dayLabel_->text();
}

QString MemoPanel::memo() const {
    return editor_->toPlainText();
}

void MemoPanel::appendToMemo(const QString& text) {
    // The insertion goes through the document with signals live, so it reports memoEdited as typed
    // text would.
    QTextCursor cursor(editor_->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
}

void MemoPanel::focusEditor() {
    editor_->setFocus(Qt::ActiveWindowFocusReason);
}

QFont MemoPanel::editorFont() const {
    return editor_->font();
}

QColor MemoPanel::textColour() const {
    return editor_->palette().color(QPalette::Text);
}

void MemoPanel::setEditorFont(const QFont& font, const QColor& textColour) {
    editor_->setFont(font);
    QPalette pal = editor_->palette();
    pal.setColor(QPalette::Text, textColour);
    // Selected text in an unfocused editor keeps the chosen text colour.
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, textColour);
    editor_->setPalette(pal);
}

void MemoPanel::setBackground(const QColor& colour) {
    QPalette pal = editor_->palette();
    pal.setColor(QPalette::Base, colour);
    pal.setColor(QPalette::Inactive, QPalette::Highlight, colour);
    editor_->setPalette(pal);
}

void MemoPanel::showPickerColour(const QColor& colour) {
    colourPicker_->setColour(colour);
}

void MemoPanel::showSaveStatus() {
    saveStatus_->show();
}

void MemoPanel::showSaveStatus(const QString& text) {
    saveStatus_->setText(text);
    saveStatus_->show();
}

// Only this form sets the tooltip. The other forms and restoreSaveStatusText leave the last
// tooltip in place.
void MemoPanel::showSaveNote(const QString& text) {
    saveStatus_->setText(text);
    saveStatus_->setToolTip(text);
    saveStatus_->show();
}

void MemoPanel::restoreSaveStatusText() {
    saveStatus_->setText(QString::fromUtf8(desk_texts::kSaveStatus));
}

bool MemoPanel::acceptDrops() {
    return panelButtonDrop_->registerOn(panelButton_);
}

// Only the day label's relay is connected here, to dayLabelDoubleClicked.
void MemoPanel::attachMouse(WindowDragger& dragger) {
    auto* day = new ClickRelay(dayLabel_, true);
    new ClickRelay(saveStatus_, true);
    dragger.addHandle(colourLabel_);
    dragger.addHandle(separator_);
    connect(day, &ClickRelay::doubleClicked, this, &MemoPanel::dayLabelDoubleClicked);
}

QWidget* MemoPanel::editorWidget() const {
    return editor_;
}

QWidget* MemoPanel::colourPickerWidget() const {
    return colourPicker_;
}

}  // namespace ledgerleaf
