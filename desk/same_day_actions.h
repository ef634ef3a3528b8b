#pragma once

#include <QDate>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <functional>

#include "desk/same_day_window.h"

namespace ledgerleaf {

class DayEntries;

// The calendar's day menu with "那年今日…", and the window it opens. A row chosen there is loaded
// through `loadDay`, the way a day chosen in the calendar is.
class SameDayActions : public QObject {
    Q_OBJECT
  public:
    SameDayActions(QWidget* desk, DayEntries& entries, std::function<void(QDate)> loadDay);

    // A right-click on a day of the calendar: shows the menu at that place.
    void showMenu(QDate day, QPoint globalPos);
    // "那年今日…" for a day: opens the window over the desk (one at a time).
    void openWindow(QDate day);

    QMenu* menu() const { return menu_; }
    SameDayWindow* window() const { return window_; }

  private:
    QWidget* desk_;
    DayEntries& entries_;
    std::function<void(QDate)> loadDay_;
    QPointer<QMenu> menu_;
    QPointer<SameDayWindow> window_;
};

}  // namespace ledgerleaf
