#pragma once

#include <QRegion>
#include <QWidget>
#include <memory>

#include "desk/desk_services.h"
#include "desk/desk_state.h"
#include "desk/picture_panel.h"

class QTimer;

namespace ledgerleaf {

class Appearance;
class BackupMenu;
class CopyMerge;
class CalendarPanel;
class MemoPanel;
class SearchPanel;
class SkinBand;
class FontDialog;
class DeskPlacement;
class ExportActions;
class DayLoader;
class DayEntries;
class SameDayActions;
class SearchHighlight;
class DiaryBackups;
class DiaryCheck;
class MemoSaver;
class MonthList;
class PasswordFlows;
class PictureActions;
class SearchActions;
class SmallTools;

// The main window: an open diary drawn as a borderless, shaped picture. It assembles the
// panels, wires each control to its behaviour and runs the set-up when it is created.
class DeskWindow : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kHeight = 550;
    static constexpr int kClosedWidth = PicturePanel::kClosedWidth;
    static constexpr int kOpenWidth = PicturePanel::kOpenWidth;

    explicit DeskWindow(const DeskServices& services, QWidget* parent = nullptr);
    ~DeskWindow() override;

    // The window width is the only switch of the picture panel: 940 closes it, 1240 opens it.
    void set_panel_width(int width);
    bool panelOpen() const { return picture_->isOpen(); }

    const DeskState& state() const { return state_; }
    // Whether a change of the memo editor is still waiting to be saved.
    bool savePending() const;
    // The last save before the diary closes: pinyin still being composed becomes text, every
    // change waiting is written, and edits arriving after this are no longer saved. True also
    // when another program still holds the diary but the waiting text is kept in the file the
    // next start puts back. False when the save failed: its message has been shown and the
    // program is ending, or the text could not be kept.
    [[nodiscard]] bool finishEditing();
    // The outline of the window: the book with the panel attached, the green strips cut away.
    const QRegion& shape() const { return shape_; }

  signals:
    // The close button was clicked, or the window system asked to close the desk: the program
    // closes its databases and ends, with the closing-book picture.
    void closeProgramRequested();
    // Double-click on the bookshelf picture: put the diary away into the bookend bar.
    void collapseRequested();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  public:
    MonthList& monthList() { return *monthList_; }
    DeskPlacement& placement() { return *placement_; }
    DayEntries& dayEntries() { return *dayEntries_; }
    const SearchHighlight& searchHighlight() const;
    SameDayActions& sameDay() { return *sameDay_; }
    BackupMenu& backupMenu() { return *backupMenu_; }
    DiaryCheck& diaryCheck() { return *check_; }

  private:
    void buildPanels();
    void connectBehaviours();
    void connectMouse();
    void setTabOrderOfControls();
    void setUp();
    bool guarded(const std::function<void()>& handler);
    // Turns pinyin still being composed in the editor into text on the day shown.
    void commitComposition();
    // Runs a handler that changes the day or reads the record after writing the editor's
    // waiting change; skips it when that write fails.
    bool afterSave(const std::function<void()>& handler);
    void requestClose();
    // After the diary was replaced by a backup: everything shown is read again, on the same day.
    void reloadDiary();

    DeskServices services_;
    DeskState state_;
    QRegion shape_;
    // The panels: child objects of the window, as their controls are.
    SkinBand* skin_ = nullptr;
    CalendarPanel* calendar_ = nullptr;
    SearchPanel* search_ = nullptr;
    MemoPanel* memo_ = nullptr;
    PicturePanel* picture_ = nullptr;
    std::unique_ptr<DiaryBackups> backups_;
    std::unique_ptr<DiaryCheck> check_;
    std::unique_ptr<MonthList> monthList_;
    std::unique_ptr<DayLoader> dayLoader_;
    std::unique_ptr<MemoSaver> memoSaver_;
    QTimer* saveTimer_ = nullptr;
    // Set once the last save before the close has run.
    bool editingEnded_ = false;
    std::unique_ptr<PictureActions> pictureActions_;
    std::unique_ptr<PasswordFlows> passwordFlows_;
    std::unique_ptr<DeskPlacement> placement_;
    std::unique_ptr<FontDialog> ownFontDialog_;
    std::unique_ptr<Appearance> appearance_;
    std::unique_ptr<SmallTools> smallTools_;
    std::unique_ptr<ExportActions> exportActions_;
    std::unique_ptr<SearchActions> searchActions_;
    std::unique_ptr<DayEntries> dayEntries_;
    SameDayActions* sameDay_ = nullptr;  // a child object of the window
    BackupMenu* backupMenu_ = nullptr;   // a child object of the window
    std::unique_ptr<CopyMerge> copyMerge_;
};

}  // namespace ledgerleaf
