#include "desk/desk_window.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

#include "core/date_time.h"
#include "desk/appearance.h"
#include "desk/backup_menu.h"
#include "desk/calendar_panel.h"
#include "desk/copy_merge.h"
#include "desk/day_entries.h"
#include "desk/day_loader.h"
#include "desk/desk_font.h"
#include "desk/desk_placement.h"
#include "desk/diary_backups.h"
#include "desk/diary_check.h"
#include "desk/export_actions.h"
#include "desk/memo_panel.h"
#include "desk/memo_saver.h"
#include "desk/month_list.h"
#include "desk/open_composition.h"
#include "desk/password_flows.h"
#include "desk/picture_actions.h"
#include "desk/picture_panel.h"
#include "desk/same_day_actions.h"
#include "desk/search_actions.h"
#include "desk/search_highlight.h"
#include "desk/search_panel.h"
#include "desk/skin_band.h"
#include "desk/small_tools.h"
#include "desk/window_dragger.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/fatal_guard.h"
#include "platform/widgets/lunar_calendar.h"
#include "platform/widgets/qt_font_dialog.h"
#include "platform/widgets/screen_picture.h"
#include "resources/resource_init.h"
#include "resources/resource_paths.h"

namespace ledgerleaf {

namespace {

const QColor kCutColour(0, 255, 0);

QRegion shapeFromPicture(const QPixmap& picture) {
    if (picture.isNull())
        return QRegion(0, 0, DeskWindow::kOpenWidth, DeskWindow::kHeight);
    return QRegion(picture.createMaskFromColor(kCutColour, Qt::MaskInColor));
}

}  // namespace

DeskWindow::DeskWindow(const DeskServices& services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), services_(services) {
    initResources();
    setObjectName(QStringLiteral("desk"));
    setWindowTitle(QString());
    setWindowIcon(QIcon(QString::fromUtf8(kIconCalendar256)));
    // Every control inherits the font the fixed places and sizes were drawn for.
    setFont(DeskFont::font());
    resize(kOpenWidth, kHeight);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - kOpenWidth) / 2, area.y() + (area.height() - kHeight) / 2);
    }
    buildPanels();
    connectBehaviours();
    setUp();
}

DeskWindow::~DeskWindow() = default;

void DeskWindow::buildPanels() {
    // The shape is cut in window pixels, from the picture at its own size; the screen gets the
    // drawing that suits its scale.
    const QPixmap background(QString::fromUtf8(kSkinDeskBackground));
    QPalette pal = palette();
    pal.setBrush(QPalette::Window, QBrush(screenPicture(QString::fromUtf8(kSkinDeskBackground))));
    setPalette(pal);
    setAutoFillBackground(true);

    skin_ = new SkinBand(*this, kClosedWidth, kHeight);
    calendar_ = new CalendarPanel(skin_->surface());
    search_ = new SearchPanel(calendar_->searchPage());
    memo_ = new MemoPanel(skin_->surface(), *this);
    picture_ = new PicturePanel(*this, kHeight, shape_);

    // Enter on any control that does not take Enter itself runs the search.
    search_->becomeDefaultOf(*this, memo_->editorWidget());

    setTabOrderOfControls();
    shape_ = shapeFromPicture(background);
}

void DeskWindow::setTabOrderOfControls() {
    // Tab walks from the editor over the calendar and its lists to the search, then round to
    // the editor's own colour picker; the flat picture-like buttons are for the mouse only.
    std::vector<QWidget*> chain{memo_->editorWidget()};
    for (QWidget* control : calendar_->tabChain())
        chain.push_back(control);
    for (QWidget* control : search_->tabChain())
        chain.push_back(control);
    chain.push_back(memo_->colourPickerWidget());
    chain.push_back(memo_->editorWidget());
    for (std::size_t i = 0; i + 1 < chain.size(); ++i)
        setTabOrder(chain[i], chain[i + 1]);
}

void DeskWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Whenever the diary opens, at the start or back from the bookend bar, the user can type.
    memo_->focusEditor();
    // Copies of the diary that sync services left beside it are offered for a merge, once the
    // desk shows (what was typed is written first, only when there is one).
    QTimer::singleShot(0, this, [this] {
        if (copyMerge_->copiesWaiting())
            afterSave([this] { copyMerge_->offerFoundCopies(); });
    });
}

bool DeskWindow::guarded(const std::function<void()>& handler) {
    return runGuarded(services_.dialogs, services_.exit, handler);
}

bool DeskWindow::savePending() const {
    return memoSaver_->pending();
}

const SearchHighlight& DeskWindow::searchHighlight() const {
    return memo_->highlight();
}

void DeskWindow::commitComposition() {
    memo_->composition().commit();
}

bool DeskWindow::afterSave(const std::function<void()>& handler) {
    return guarded([this, &handler] {
        // Pinyin still being composed belongs to the day it was typed on: it becomes text there
        // and is written with the rest, before anything else is shown.
        commitComposition();
        if (memoSaver_->flush())
            handler();
    });
}

bool DeskWindow::finishEditing() {
    if (editingEnded_)
        return true;
    bool saved = false;
    guarded([this, &saved] {
        commitComposition();
        saved = memoSaver_->flush() || memoSaver_->waitingButKept();
    });
    // From here on the diary closes: a late edit (an input method's own commit when the window
    // goes) is not written against a closed diary. A close that cannot go on keeps the editing.
    if (saved || services_.exit.ended()) {
        editingEnded_ = true;
        saveTimer_->stop();
    }
    return saved;
}

void DeskWindow::connectBehaviours() {
    backups_ = std::make_unique<DiaryBackups>(services_, *memo_);
    services_.backups = backups_.get();
    check_ = std::make_unique<DiaryCheck>(services_);
    services_.diaryCheck = check_.get();
    monthList_ = std::make_unique<MonthList>(*calendar_, *skin_, services_, state_);
    dayLoader_ =
        std::make_unique<DayLoader>(*calendar_, *memo_, *picture_, services_, state_, *monthList_);
    // The editor's changes are saved once the events waiting at that moment (more keys,
    // typically) have been handled: one commit per burst of keys.
    saveTimer_ = new QTimer(this);
    saveTimer_->setSingleShot(true);
    saveTimer_->setInterval(0);
    memoSaver_ = std::make_unique<MemoSaver>(*memo_, *picture_, services_, state_, *monthList_,
                                             [this] { saveTimer_->start(); });
    memoSaver_->setReload([this] { reloadDiary(); });
    connect(saveTimer_, &QTimer::timeout, this, [this] {
        if (!editingEnded_)
            guarded([this] { memoSaver_->flush(); });
    });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { (void)finishEditing(); });
    monthList_->setShowDay([this](double d) { return dayLoader_->show_day(d); });
    pictureActions_ =
        std::make_unique<PictureActions>(*picture_, *memo_, services_, state_, *monthList_);
    passwordFlows_ = std::make_unique<PasswordFlows>(*this, *skin_, services_);
    if (!services_.fontDialog) {
        ownFontDialog_ = std::make_unique<QtFontDialog>();
        services_.fontDialog = ownFontDialog_.get();
    }
    appearance_ = std::make_unique<Appearance>(*memo_, services_, *services_.fontDialog);
    smallTools_ = std::make_unique<SmallTools>(*this, services_, *monthList_);
    exportActions_ =
        std::make_unique<ExportActions>(*this, *search_, services_, services_.makeSpreadsheet);
    placement_ = std::make_unique<DeskPlacement>(
        *this, services_.screenWidth ? services_.screenWidth : primaryScreenWidth);
    searchActions_ = std::make_unique<SearchActions>(
        *search_, *skin_, services_, [this](double d) { return dayLoader_->show_day(d); });

    CalendarPanel* cal = calendar_;
    // The calendar marks the days with an entry and previews them in the day tooltip.
    dayEntries_ = std::make_unique<DayEntries>(services_.db);
    monthList_->setAfterRefresh([this] {
        dayEntries_->rebuild();
        calendar_->redrawCalendar();
    });
    cal->setEntrySource([this](QDate date) {
        const DayEntries::Entry* entry = dayEntries_->find(date);
        return entry ? LunarCalendar::DayEntry{entry->memo, entry->picture}
                     : LunarCalendar::DayEntry{};
    });
    cal->setPreviewSource([this](QDate date) {
        QString preview;
        guarded([&] { preview = dayEntries_->previewOn(date); });
        return preview;
    });
    connect(cal, &CalendarPanel::dateSet, this,
            [this] { afterSave([this] { dayLoader_->onDateSet(); }); });
    connect(cal, &CalendarPanel::dayClicked, this,
            [this] { afterSave([this] { dayLoader_->onDayClicked(); }); });
    // Hover gives the calendar the focus, except while pinyin is being composed in the editor:
    // the focus change would commit a candidate nobody chose and take the next keys away. The
    // wheel reaches the calendar under the mouse without the focus.
    connect(cal, &CalendarPanel::dayHovered, this, [this] {
        if (!memo_->composition().isOpen())
            guarded([this] { dayLoader_->onDayHovered(); });
    });
    connect(cal, &CalendarPanel::wheelNotches, this,
            [this](int n) { afterSave([this, n] { dayLoader_->onWheel(n); }); });
    connect(cal, &CalendarPanel::todayRequested, this,
            [this] { afterSave([this] { dayLoader_->goToToday(); }); });
    connect(memo_, &MemoPanel::memoEdited, this, [this] {
        if (!editingEnded_)
            guarded([this] { memoSaver_->onTextChanged(); });
    });
    // The chosen row's record is taken before the save: a save of a new day adds a row to the
    // list and moves the rows below it.
    connect(cal, &CalendarPanel::monthItemChosen, this, [this](int row) {
        const std::optional<int> number = calendar_->monthItemNumber(row);
        afterSave([this, number] { monthList_->openRecord(number); });
    });
    connect(cal, &CalendarPanel::alignTick, this,
            [this] { guarded([this] { placement_->align_desk(); }); });
    // The alignment timer runs from the desk's creation to the program's end, also while the
    // desk is put away.
    cal->startAlignTimer();
    connect(memo_, &MemoPanel::fontRequested, this,
            [this] { guarded([this] { appearance_->chooseFont(); }); });
    connect(memo_, &MemoPanel::colourChosen, this, [this](const QColor& colour) {
        guarded([this, colour] { appearance_->colourChosen(colour); });
    });
    connect(search_, &SearchPanel::exportAllRequested, this,
            [this] { afterSave([this] { exportActions_->exportAll(); }); });
    connect(search_, &SearchPanel::exportResultsRequested, this,
            [this] { afterSave([this] { exportActions_->exportResults(); }); });
    connect(memo_, &MemoPanel::calculatorRequested, this,
            [this] { guarded([this] { smallTools_->startCalculator(); }); });
    connect(skin_, &SkinBand::closeRequested, this, &DeskWindow::requestClose);
    connect(memo_, &MemoPanel::panelToggleRequested, this,
            [this] { afterSave([this] { pictureActions_->toggle(); }); });
    connect(picture_, &PicturePanel::fileDropped, this, [this](const QString& p) {
        afterSave([this, p] { pictureActions_->storeDroppedFile(p); });
    });
    connect(memo_, &MemoPanel::fileDroppedOnPanelButton, this, [this](const QString& p) {
        afterSave([this, p] { pictureActions_->storeDroppedOnPanelButton(p); });
    });
    connect(search_, &SearchPanel::searchRequested, this,
            [this] { afterSave([this] { searchActions_->search(); }); });
    connect(search_, &SearchPanel::resultChosen, this,
            [this](int row) { afterSave([this, row] { searchActions_->onResultChosen(row); }); });
    // A chosen result's keyword is shown in the memo once its day has loaded (connected after
    // the day loader, so it runs after it); any other load or an edit takes it away.
    searchActions_->setResultShown(
        [this](const std::string& keyword) { memo_->highlight().expect(keyword); });
    connect(cal, &CalendarPanel::dateSet, this, [this] { memo_->highlight().onDayLoaded(); });
    connect(cal, &CalendarPanel::dayClicked, this, [this] { memo_->highlight().onDayLoaded(); });
    connect(memo_, &MemoPanel::memoEdited, this, [this] { memo_->highlight().onEdited(); });
    // "那年今日…" on a day's menu; a day chosen there loads as a click on it in the calendar
    // would: the set-date command, then the day-clicked handling behind its date-set event.
    sameDay_ = new SameDayActions(this, *dayEntries_, [this](QDate day) {
        afterSave([this, day] {
            if (!calendar_->showDate(day.year(), day.month(), day.day()))
                return;
            QMetaObject::invokeMethod(
                this, [this] { guarded([this] { dayLoader_->onDayClicked(); }); },
                Qt::QueuedConnection);
        });
    });
    connect(cal, &CalendarPanel::dayMenuRequested, sameDay_, &SameDayActions::showMenu);
    // The skin's right-click menu of the backups.
    backupMenu_ = new BackupMenu(*this, services_, [this] { reloadDiary(); });
    connect(skin_, &SkinBand::menuRequested, backupMenu_, &BackupMenu::showMenu);
    connect(backupMenu_, &BackupMenu::openFolderChosen, this,
            [this] { guarded([this] { backupMenu_->openFolder(); }); });
    connect(backupMenu_, &BackupMenu::restoreChosen, this,
            [this] { afterSave([this] { backupMenu_->restore(); }); });
    // Other copies of the diary: "合并另一份日记…" on the same menu, and the copies sync services
    // left beside the diary, offered whenever the desk opens.
    copyMerge_ = std::make_unique<CopyMerge>(services_, [this] { reloadDiary(); });
    connect(backupMenu_, &BackupMenu::mergeChosen, this,
            [this] { afterSave([this] { copyMerge_->mergePicked(); }); });
    connectMouse();
}

void DeskWindow::connectMouse() {
    // Picture boxes and plain labels are handles: a drag moves the window, a press never
    // reaches them; their double-clicks do. Transparent labels keep their presses.
    auto* dragger = new WindowDragger(this);
    skin_->attachMouse(*dragger);
    memo_->attachMouse(*dragger);
    picture_->attachMouse(*dragger);
    search_->attachMouse(*dragger);

    connect(memo_, &MemoPanel::dayLabelDoubleClicked, this,
            [this] { guarded([this] { memoSaver_->appendDayLabel(); }); });
    connect(skin_, &SkinBand::helpRequested, this,
            [this] { guarded([this] { smallTools_->openHelp(); }); });
    connect(skin_, &SkinBand::clearRequested, this,
            [this] { afterSave([this] { smallTools_->clearDatabase(); }); });
    connect(skin_, &SkinBand::collapseRequested, this,
            [this] { afterSave([this] { emit collapseRequested(); }); });
    connect(skin_, &SkinBand::protectRequested, this,
            [this] { afterSave([this] { passwordFlows_->encrypt_database(); }); });
    connect(skin_, &SkinBand::changePasswordRequested, this,
            [this] { afterSave([this] { passwordFlows_->change_password(); }); });
    connect(picture_, &PicturePanel::deleteRequested, this,
            [this] { afterSave([this] { pictureActions_->deletePicture(); }); });
}

void DeskWindow::closeEvent(QCloseEvent* event) {
    // Alt+F4 and the like end the program the same way as the close button; the window itself
    // never just disappears, which would leave the program running without a window.
    event->ignore();
    requestClose();
}

void DeskWindow::requestClose() {
    // What was typed last, and pinyin still being composed, go to disk before the databases are
    // closed; a save that fails ends the program itself, and the close then has nothing left to
    // do.
    guarded([this] {
        commitComposition();
        memoSaver_->flush();
    });
    if (services_.exit.ended())
        return;
    backups_->refreshAtClose(*this);
    emit closeProgramRequested();
}

void DeskWindow::reloadDiary() {
    passwordFlows_->show_protection_icon();
    // The month list's refresh rebuilds the calendar's marks as well.
    monthList_->refresh_month_list();
    dayLoader_->show_day(state_.selectedDay);
    dayLoader_->onDayClicked();
}

void DeskWindow::set_panel_width(int width) {
    picture_->setWidth(width);
}

void DeskWindow::setUp() {
    guarded([this] {
        passwordFlows_->show_protection_icon();
        setMask(shape_);
        if (!picture_->acceptDrops() || !memo_->acceptDrops()) {
            services_.dialogs.message("注册拖动文件功能失败", kAttention);
            return;
        }
        state_.selectedDay = services_.clock.today();
        const DateTimeParts today = toParts(state_.selectedDay);
        calendar_->setToday(QDate(today.year, today.month, today.day));
        dayLoader_->show_day(state_.selectedDay);
        state_.wheelMonth = today.month;
        set_panel_width(kClosedWidth);
        appearance_->load_appearance();
        dayLoader_->loadSelectedDayAtStart();
        monthList_->refresh_month_list();
        // Today's backup, once the desk is open and showing.
        if (services_.dailyBackups)
            backups_->startDailyBackups();
        // Every memo and picture against its fingerprint, beside the open desk.
        if (services_.checkDiary)
            check_->start();
    });
}

}  // namespace ledgerleaf
