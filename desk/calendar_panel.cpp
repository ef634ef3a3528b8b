/*
 * Builds the left page of the desk and passes on the signals of the calendar, the today button,
 * the month list and the timer as its own. The desk therefore connects to this panel and never to
 * the widgets. The widgets sit at fixed pixel positions and are owned by their Qt parents, and the
 * panel itself is a child of the skin. Every method after the constructor forwards to the
 * calendar, the month list, the timer or the inner tab control.
 */
#include "desk/calendar_panel.h"

#include <QFont>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTimer>

#include "desk/control_factory.h"
#include "platform/widgets/sorted_list_box.h"
#include "platform/widgets/tab_folder.h"

namespace ledgerleaf {

namespace cf = control_factory;

CalendarPanel::CalendarPanel(QWidget& skin) : QObject(&skin) {
    calendarFolder_ = new TabFolder({QStringLiteral("日历")}, &skin);
    calendarFolder_->setObjectName(QStringLiteral("日历照片选择夹"));
    calendarFolder_->setGeometry(52, 39, 372, 480);
    QWidget* page = calendarFolder_->page(0);

    calendar_ = new LunarCalendar(page);
    calendar_->setObjectName(QStringLiteral("日历"));
    calendar_->setGeometry(4, 24, 365, 262);
    // The "转到今日" button stands on the calendar's bottom strip.
    calendar_->setFooterHeight(20);

    // The calendar spans y 24 to 286, so its 20-pixel footer runs from 266. The button starts at
    // 267 and is 18 pixels high, so it sits inside that strip.
    todayButton_ = cf::flatButton(page, QStringLiteral("转到今日按钮"), QStringLiteral("转到今日"),
                                  {125, 267, 60, 18});

    alignTimer_ = new QTimer(page);
    alignTimer_->setObjectName(QStringLiteral("窗口对齐时钟"));
    // Ticks every 500 ms, but only after startAlignTimer is called.
    alignTimer_->setInterval(500);

    listFolder_ = new TabFolder({QStringLiteral("本月备忘列表"), QStringLiteral("搜索功能")}, page);
    listFolder_->setObjectName(QStringLiteral("日历相关功能选择夹"));
    // Placed at y 289, just below the calendar's bottom edge at 286.
    listFolder_->setGeometry(3, 289, 365, 185);

    QWidget* listPage = listFolder_->page(0);
    monthList_ = new SortedListBox(listPage);
    monthList_->setObjectName(QStringLiteral("本月备忘列表框"));
    monthList_->setGeometry(5, 24, 355, 153);
    QFont listFont = monthList_->font();
    // The month list uses a 9-point font, whatever size the page uses.
    listFont.setPointSize(9);
    monthList_->setFont(listFont);

    connect(calendar_, &LunarCalendar::dateSet, this, &CalendarPanel::dateSet);
    connect(calendar_, &LunarCalendar::dayClicked, this, &CalendarPanel::dayClicked);
    connect(calendar_, &LunarCalendar::dayHovered, this, &CalendarPanel::dayHovered);
    connect(calendar_, &LunarCalendar::wheelNotches, this, &CalendarPanel::wheelNotches);
    connect(calendar_, &LunarCalendar::dayMenuRequested, this, &CalendarPanel::dayMenuRequested);
    connect(todayButton_, &QPushButton::clicked, this, &CalendarPanel::todayRequested);
    connect(monthList_, &SortedListBox::itemChosen, this, &CalendarPanel::monthItemChosen);
    connect(alignTimer_, &QTimer::timeout, this, &CalendarPanel::alignTick);
}

bool CalendarPanel::showDate(int year, int month, int day) {
    return calendar_->setDate(year, month, day);
}

QDate CalendarPanel::selectedDate() const {
    return calendar_->selectedDate();
}

double CalendarPanel::selectedDateTime() const {
    return calendar_->selectedDateTime();
}

void CalendarPanel::setToday(QDate today) {
    calendar_->setToday(today);
}

void CalendarPanel::setEntrySource(LunarCalendar::EntrySource source) {
    calendar_->setEntrySource(std::move(source));
}

void CalendarPanel::setPreviewSource(LunarCalendar::PreviewSource source) {
    calendar_->setPreviewSource(std::move(source));
}

void CalendarPanel::redrawCalendar() {
    calendar_->update();
}

void CalendarPanel::focusCalendar() {
    calendar_->setFocus(Qt::MouseFocusReason);
}

void CalendarPanel::showMonthItems(const std::vector<MonthItem>& items) {
    // Blocks the list's signals while it is cleared and refilled, so the refill sends no
    // itemChosen to the desk.
    const QSignalBlocker block(monthList_);
    monthList_->clear();
    for (const MonthItem& item : items)
        monthList_->addItemWithValue(item.text, item.number);
}

std::optional<int> CalendarPanel::monthItemNumber(int row) const {
    return monthList_->valueAt(row);
}

void CalendarPanel::startAlignTimer() {
    alignTimer_->start();
}

QWidget& CalendarPanel::searchPage() const {
    // Page 1 is the 搜索功能 tab; page 0 holds the month list.
    return *listFolder_->page(1);
}

std::vector<QWidget*> CalendarPanel::tabChain() const {
    // The tab bar sits between the calendar and the month list, so keyboard focus reaches the
    // inner tabs on its way to the list.
    return {calendar_, listFolder_->tabBar(), monthList_};
}

}  // namespace ledgerleaf
