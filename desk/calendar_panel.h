#pragma once

#include <QDate>
#include <QObject>
#include <QPoint>
#include <optional>
#include <vector>

#include "platform/widgets/lunar_calendar.h"

class QPushButton;
class QString;
class QTimer;
class QWidget;

namespace ledgerleaf {

class SortedListBox;
class TabFolder;

// The left page: the tab control "日历" with the lunar calendar, the "转到今日" button, the
// alignment timer and the inner tab control holding the month list and the search page (the
// search page's controls are the search panel's).
class CalendarPanel : public QObject {
    Q_OBJECT
  public:
    // One item of the month list: its text and the record number it stands for.
    struct MonthItem {
        QString text;
        int number = 0;
    };

    explicit CalendarPanel(QWidget& skin);

    // The set-date command; the calendar's date-set event follows. False when it refuses the
    // date.
    bool showDate(int year, int month, int day);
    QDate selectedDate() const;
    // The selected date with the calendar's time of day, as a date-time value.
    double selectedDateTime() const;
    void setToday(QDate today);
    void setEntrySource(LunarCalendar::EntrySource source);
    void setPreviewSource(LunarCalendar::PreviewSource source);
    // Draws the calendar again (after the days with an entry changed).
    void redrawCalendar();
    void focusCalendar();

    // Replaces the month list's items; no item is chosen by it.
    void showMonthItems(const std::vector<MonthItem>& items);
    // The record number of the month list's item `row`, none for an item without one.
    std::optional<int> monthItemNumber(int row) const;

    // The alignment timer runs from now on, whatever the desk shows.
    void startAlignTimer();
    // The inner tab control's search page.
    QWidget& searchPage() const;
    // The page's controls in the window's keyboard order.
    std::vector<QWidget*> tabChain() const;

  signals:
    void dateSet();
    void dayClicked();
    void dayHovered();
    void wheelNotches(int notches);
    void dayMenuRequested(QDate day, QPoint globalPos);
    void todayRequested();
    void monthItemChosen(int row);
    void alignTick();

  private:
    TabFolder* calendarFolder_;
    LunarCalendar* calendar_;
    QPushButton* todayButton_;
    QTimer* alignTimer_;
    TabFolder* listFolder_;
    SortedListBox* monthList_;
};

}  // namespace ledgerleaf
