#include "desk/desk_window.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabBar>
#include <QTimer>

#include "core/date_time.h"
#include "desk/appearance.h"
#include "desk/backup_menu.h"
#include "desk/calendar_panel.h"
#include "desk/day_entries.h"
#include "desk/day_loader.h"
#include "desk/default_button.h"
#include "desk/desk_font.h"
#include "desk/desk_placement.h"
#include "desk/diary_backups.h"
#include "desk/diary_check.h"
#include "desk/export_actions.h"
#include "desk/memo_panel.h"
#include "desk/memo_saver.h"
#include "desk/month_list.h"
#include "desk/password_flows.h"
#include "desk/picture_actions.h"
#include "desk/picture_panel.h"
#include "desk/same_day_actions.h"
#include "desk/search_actions.h"
#include "desk/search_highlight.h"
#include "desk/skin_band.h"
#include "desk/small_tools.h"
#include "desk/window_dragger.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/fatal_guard.h"
#include "platform/widgets/colour_picker.h"
#include "platform/widgets/file_drop_target.h"
#include "platform/widgets/lunar_calendar.h"
#include "platform/widgets/picture_box.h"
#include "platform/widgets/qt_font_dialog.h"
#include "platform/widgets/sorted_list_box.h"
#include "platform/widgets/tab_folder.h"
#include "resources/resource_init.h"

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
    setWindowIcon(QIcon(QStringLiteral(":/icons/calendar_256.png")));
    controls_.window = this;
    // Every control inherits the font the fixed places and sizes were drawn for.
    setFont(DeskFont::font());
    resize(kOpenWidth, kHeight);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - kOpenWidth) / 2, area.y() + (area.height() - kHeight) / 2);
    }
    buildControls();
    connectBehaviours();
    setUp();
}

DeskWindow::~DeskWindow() = default;

void DeskWindow::buildControls() {
    const QPixmap background(QStringLiteral(":/skin/desk_background.png"));
    QPalette pal = palette();
    pal.setBrush(QPalette::Window, QBrush(background));
    setPalette(pal);
    setAutoFillBackground(true);

    controls_.skin = new QLabel(this);
    controls_.skin->setObjectName(QStringLiteral("界面模板图片框"));
    controls_.skin->setGeometry(0, 0, kClosedWidth, kHeight);
    controls_.skin->setPixmap(QPixmap(QStringLiteral(":/skin/desk_skin.png")));
    controls_.skin->setScaledContents(true);
    controls_.skin->setFrameShape(QFrame::Box);
    controls_.skin->setLineWidth(1);

    SkinBand::build(controls_.skin, controls_);
    CalendarPanel::build(controls_.skin, controls_);
    MemoPanel::build(controls_.skin, controls_);
    PicturePanel::build(this, controls_);

    // Enter on any control that does not take Enter itself runs the search.
    controls_.searchButton->setDefault(true);
    new DefaultButton(controls_.searchButton, this, controls_.memoEditor);

    setTabOrderOfControls();
    shape_ = shapeFromPicture(background);
}

void DeskWindow::setTabOrderOfControls() {
    // Tab walks from the editor over the calendar and its lists to the search, then round to
    // the editor's own colour picker; the flat picture-like buttons are for the mouse only.
    const DeskControls& c = controls_;
    QWidget* const chain[] = {
        c.memoEditor,   c.calendar,   c.listFolder->tabBar(), c.monthList,       c.searchEdit,
        c.searchButton, c.resultList, c.exportResultsButton,  c.exportAllButton, c.colourPicker,
        c.memoEditor};
    for (std::size_t i = 0; i + 1 < std::size(chain); ++i)
        setTabOrder(chain[i], chain[i + 1]);
}

void DeskWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Whenever the diary opens, at the start or back from the bookend bar, the user can type.
    controls_.memoEditor->setFocus(Qt::ActiveWindowFocusReason);
}

bool DeskWindow::guarded(const std::function<void()>& handler) {
    return runGuarded(services_.dialogs, services_.exit, handler);
}

bool DeskWindow::savePending() const {
    return memoSaver_->pending();
}

bool DeskWindow::afterSave(const std::function<void()>& handler) {
    return guarded([this, &handler] {
        if (memoSaver_->flush())
            handler();
    });
}

void DeskWindow::connectBehaviours() {
    backups_ = std::make_unique<DiaryBackups>(services_, controls_);
    services_.backups = backups_.get();
    check_ = std::make_unique<DiaryCheck>(services_);
    services_.diaryCheck = check_.get();
    monthList_ = std::make_unique<MonthList>(controls_, services_, state_);
    dayLoader_ = std::make_unique<DayLoader>(controls_, services_, state_, *monthList_,
                                             [this](int w) { set_panel_width(w); });
    // The editor's changes are saved once the events waiting at that moment (more keys,
    // typically) have been handled: one commit per burst of keys.
    saveTimer_ = new QTimer(this);
    saveTimer_->setSingleShot(true);
    saveTimer_->setInterval(0);
    memoSaver_ = std::make_unique<MemoSaver>(controls_, services_, state_, *monthList_,
                                             [this] { saveTimer_->start(); });
    connect(saveTimer_, &QTimer::timeout, this,
            [this] { guarded([this] { memoSaver_->flush(); }); });
    connect(qApp, &QCoreApplication::aboutToQuit, this,
            [this] { guarded([this] { memoSaver_->flush(); }); });
    monthList_->setShowDay([this](double d) { return dayLoader_->show_day(d); });
    pictureActions_ = std::make_unique<PictureActions>(
        controls_, services_, state_, *monthList_, [this](int w) { set_panel_width(w); },
        [this] { return width(); });
    passwordFlows_ = std::make_unique<PasswordFlows>(controls_, services_);
    if (!services_.fontDialog) {
        ownFontDialog_ = std::make_unique<QtFontDialog>();
        services_.fontDialog = ownFontDialog_.get();
    }
    appearance_ = std::make_unique<Appearance>(controls_, services_, *services_.fontDialog);
    smallTools_ = std::make_unique<SmallTools>(controls_, services_, *monthList_);
    exportActions_ =
        std::make_unique<ExportActions>(controls_, services_, services_.makeSpreadsheet);
    placement_ = std::make_unique<DeskPlacement>(
        *this, services_.screenWidth ? services_.screenWidth : primaryScreenWidth);
    searchActions_ = std::make_unique<SearchActions>(
        controls_, services_, [this](double d) { return dayLoader_->show_day(d); });

    LunarCalendar* cal = controls_.calendar;
    // The calendar marks the days with an entry and previews them in the day tooltip.
    dayEntries_ = std::make_unique<DayEntries>(services_.db);
    monthList_->setAfterRefresh([this] {
        dayEntries_->rebuild();
        controls_.calendar->update();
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
    connect(cal, &LunarCalendar::dateSet, this,
            [this] { afterSave([this] { dayLoader_->onDateSet(); }); });
    connect(cal, &LunarCalendar::dayClicked, this,
            [this] { afterSave([this] { dayLoader_->onDayClicked(); }); });
    connect(cal, &LunarCalendar::dayHovered, this,
            [this] { guarded([this] { dayLoader_->onDayHovered(); }); });
    connect(cal, &LunarCalendar::wheelNotches, this,
            [this](int n) { afterSave([this, n] { dayLoader_->onWheel(n); }); });
    connect(controls_.todayButton, &QPushButton::clicked, this,
            [this] { afterSave([this] { dayLoader_->goToToday(); }); });
    connect(controls_.memoEditor, &QPlainTextEdit::textChanged, this,
            [this] { guarded([this] { memoSaver_->onTextChanged(); }); });
    connect(controls_.monthList, &SortedListBox::itemChosen, this,
            [this](int row) { afterSave([this, row] { monthList_->onItemChosen(row); }); });
    connect(controls_.alignTimer, &QTimer::timeout, this,
            [this] { guarded([this] { placement_->align_desk(); }); });
    // The alignment timer runs from the desk's creation to the program's end, also while the
    // desk is put away.
    controls_.alignTimer->start();
    connect(controls_.fontButton, &QPushButton::clicked, this,
            [this] { guarded([this] { appearance_->chooseFont(); }); });
    connect(controls_.colourPicker, &ColourPicker::colourChosen, this,
            [this](const QColor& colour) {
                guarded([this, colour] { appearance_->colourChosen(colour); });
            });
    connect(controls_.exportAllButton, &QPushButton::clicked, this,
            [this] { afterSave([this] { exportActions_->exportAll(); }); });
    connect(controls_.exportResultsButton, &QPushButton::clicked, this,
            [this] { afterSave([this] { exportActions_->exportResults(); }); });
    connect(controls_.calculatorButton, &QPushButton::clicked, this,
            [this] { guarded([this] { smallTools_->startCalculator(); }); });
    connect(controls_.closeButton, &QPushButton::clicked, this, &DeskWindow::requestClose);
    connect(controls_.panelButton, &QPushButton::clicked, this,
            [this] { afterSave([this] { pictureActions_->toggle(); }); });
    connect(controls_.pictureDrop, &FileDropTarget::filesDropped, this, [this](const QString& p) {
        afterSave([this, p] { pictureActions_->storeDroppedFile(p); });
    });
    connect(controls_.panelButtonDrop, &FileDropTarget::filesDropped, this,
            [this](const QString& p) {
                afterSave([this, p] { pictureActions_->storeDroppedOnPanelButton(p); });
            });
    connect(controls_.searchButton, &QPushButton::clicked, this,
            [this] { afterSave([this] { searchActions_->search(); }); });
    connect(controls_.resultList, &SortedListBox::itemChosen, this,
            [this](int row) { afterSave([this, row] { searchActions_->onResultChosen(row); }); });
    // A chosen result's keyword is shown in the memo once its day has loaded (connected after
    // the day loader, so it runs after it); any other load or an edit takes it away.
    searchHighlight_ = std::make_unique<SearchHighlight>(controls_.memoEditor);
    searchActions_->setResultShown(
        [this](const std::string& keyword) { searchHighlight_->expect(keyword); });
    connect(cal, &LunarCalendar::dateSet, this, [this] { searchHighlight_->onDayLoaded(); });
    connect(cal, &LunarCalendar::dayClicked, this, [this] { searchHighlight_->onDayLoaded(); });
    connect(controls_.memoEditor, &QPlainTextEdit::textChanged, this,
            [this] { searchHighlight_->onEdited(); });
    // "那年今日…" on a day's menu; a day chosen there loads as a click on it in the calendar
    // would: the set-date command, then the day-clicked handling behind its date-set event.
    sameDay_ = new SameDayActions(this, *dayEntries_, [this](QDate day) {
        afterSave([this, day] {
            if (!controls_.calendar->setDate(day.year(), day.month(), day.day()))
                return;
            QMetaObject::invokeMethod(
                this, [this] { guarded([this] { dayLoader_->onDayClicked(); }); },
                Qt::QueuedConnection);
        });
    });
    connect(cal, &LunarCalendar::dayMenuRequested, sameDay_, &SameDayActions::showMenu);
    // The skin's right-click menu of the backups.
    backupMenu_ = new BackupMenu(controls_, services_, [this] { reloadDiary(); });
    controls_.skin->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(controls_.skin, &QWidget::customContextMenuRequested, this,
            [this](QPoint at) { backupMenu_->showMenu(controls_.skin->mapToGlobal(at)); });
    connect(backupMenu_, &BackupMenu::openFolderChosen, this,
            [this] { guarded([this] { backupMenu_->openFolder(); }); });
    connect(backupMenu_, &BackupMenu::restoreChosen, this,
            [this] { afterSave([this] { backupMenu_->restore(); }); });
    connectMouse();
}

void DeskWindow::connectMouse() {
    DeskControls& c = controls_;
    // Transparent labels keep their presses: a press on them does not move the window.
    for (QLabel* label : {c.title, c.databaseStatus, c.dayLabel, c.saveStatus, c.pictureHint,
                          c.deletePictureButton})
        relays_[label] = new ClickRelay(label, true);
    // Picture boxes and plain labels are handles: a drag moves the window, a press never
    // reaches them; their double-clicks do.
    for (QLabel* box : {c.helpButton, c.lockedIcon, c.unlockedIcon, c.collapseButton})
        relays_[box] = new ClickRelay(box, false);
    auto* dragger = new WindowDragger(this);
    for (QWidget* handle : std::initializer_list<QWidget*>{
             c.skin, c.pictureBox, c.helpButton, c.lockedIcon, c.unlockedIcon, c.collapseButton,
             c.colourLabel, c.separator, c.searchPrompt})
        dragger->addHandle(handle);

    connect(relays_[c.dayLabel], &ClickRelay::doubleClicked, this,
            [this] { guarded([this] { memoSaver_->appendDayLabel(); }); });
    connect(relays_[c.helpButton], &ClickRelay::doubleClicked, this,
            [this] { guarded([this] { smallTools_->openHelp(); }); });
    connect(relays_[c.databaseStatus], &ClickRelay::doubleClicked, this,
            [this] { afterSave([this] { smallTools_->clearDatabase(); }); });
    connect(relays_[c.collapseButton], &ClickRelay::doubleClicked, this,
            [this] { afterSave([this] { emit collapseRequested(); }); });
    connect(relays_[c.unlockedIcon], &ClickRelay::doubleClicked, this,
            [this] { afterSave([this] { passwordFlows_->encrypt_database(); }); });
    connect(relays_[c.lockedIcon], &ClickRelay::doubleClicked, this,
            [this] { afterSave([this] { passwordFlows_->change_password(); }); });
    connect(relays_[c.deletePictureButton], &ClickRelay::pressed, this,
            [this] { afterSave([this] { pictureActions_->deletePicture(); }); });
}

void DeskWindow::closeEvent(QCloseEvent* event) {
    // Alt+F4 and the like end the program the same way as the close button; the window itself
    // never just disappears, which would leave the program running without a window.
    event->ignore();
    requestClose();
}

void DeskWindow::requestClose() {
    // What was typed last goes to disk before the databases are closed; a save that fails ends
    // the program itself, and the close then has nothing left to do.
    guarded([this] { memoSaver_->flush(); });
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
    resize(width, kHeight);
    setMask(shape_.intersected(QRegion(0, 0, width, kHeight)));
}

void DeskWindow::setUp() {
    guarded([this] {
        passwordFlows_->show_protection_icon();
        setMask(shape_);
        if (!controls_.pictureDrop->registerOn(controls_.pictureBox) ||
            !controls_.panelButtonDrop->registerOn(controls_.panelButton)) {
            services_.dialogs.message("注册拖动文件功能失败", kAttention);
            return;
        }
        state_.selectedDay = services_.clock.today();
        const DateTimeParts today = toParts(state_.selectedDay);
        controls_.calendar->setToday(QDate(today.year, today.month, today.day));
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
