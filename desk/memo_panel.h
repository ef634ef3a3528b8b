#pragma once

#include <QObject>
#include <memory>

class QColor;
class QFont;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QString;
class QWidget;

namespace ledgerleaf {

class ColourPicker;
class OpenComposition;
class FileDropTarget;
class SearchHighlight;
class TabFolder;
class WindowDragger;

// The right page: the tab control "日志备忘" with the day label, the font and colour controls,
// the calculator and picture-panel buttons and the memo editor, and the save status line under
// the page. A day shown in the editor is not an edit: only the user's changes (typing, the day
// label appended) report `memoEdited`.
class MemoPanel : public QObject {
    Q_OBJECT
  public:
    // The page lies on `skin`; the status line under it belongs to `window`.
    MemoPanel(QWidget& skin, QWidget& window);
    ~MemoPanel() override;

    void showDayLabel(const QString& text);
    QString dayLabel() const;
    // Shows a day's memo without reporting an edit.
    void showMemo(const QString& text);
    QString memo() const;
    // Appends `text` at the end of the memo, as typing there would.
    void appendToMemo(const QString& text);
    // Puts the keyboard focus into the editor.
    void focusEditor();

    QFont editorFont() const;
    QColor textColour() const;
    void setEditorFont(const QFont& font, const QColor& textColour);
    // The editor's page colour; the selection stays hidden while the editor has no focus.
    void setBackground(const QColor& colour);
    // What the colour picker shows, without reporting a choice.
    void showPickerColour(const QColor& colour);

    // The save status line: shown as it is, or with a text of its own (and that text as its
    // tooltip for a note).
    void showSaveStatus();
    void showSaveStatus(const QString& text);
    void showSaveNote(const QString& text);
    void restoreSaveStatusText();

    // The input method's composition in the editor, settled before the day changes.
    OpenComposition& composition() { return *composition_; }

    // The keyword of a chosen search result, shown in the memo.
    SearchHighlight& highlight() { return *highlight_; }
    const SearchHighlight& highlight() const { return *highlight_; }

    // Lets the picture-panel button take dropped files; false when the system refused.
    bool acceptDrops();
    // The day label keeps its presses; the colour label and the separator move the window.
    void attachMouse(WindowDragger& dragger);
    // The editor and the colour picker begin and end the window's keyboard order; Enter is the
    // editor's own.
    QWidget* editorWidget() const;
    QWidget* colourPickerWidget() const;

  signals:
    void memoEdited();
    void dayLabelDoubleClicked();
    void fontRequested();
    void colourChosen(const QColor& colour);
    void calculatorRequested();
    void panelToggleRequested();
    // A drop on the picture-panel button: the dropped path (or several, each followed by a line
    // break).
    void fileDroppedOnPanelButton(const QString& pathText);

  private:
    TabFolder* folder_;
    QLabel* dayLabel_;
    QPushButton* fontButton_;
    QLabel* colourLabel_;
    ColourPicker* colourPicker_;
    QLabel* separator_;
    QPushButton* calculatorButton_;
    QPushButton* panelButton_;
    QPlainTextEdit* editor_;
    FileDropTarget* panelButtonDrop_;
    QLabel* saveStatus_;
    std::unique_ptr<SearchHighlight> highlight_;
    OpenComposition* composition_;  // a child object of the editor
};

}  // namespace ledgerleaf
