/*
 * Shows the calendar's day menu and the same-day window it opens, closing any previous one before
 * each new one. Both are tracked through guarded pointers, and the window's chosen day goes to
 * loadDay.
 */
#include "desk/same_day_actions.h"

#include <QMenu>

#include "desk/same_day_window.h"

namespace ledgerleaf {

SameDayActions::SameDayActions(QWidget* desk, DayEntries& entries,
                               std::function<void(QDate)> loadDay)
    : QObject(desk), desk_(desk), entries_(entries), loadDay_(std::move(loadDay)) {}

void SameDayActions::showMenu(QDate day, QPoint globalPos) {
    if (menu_)
        menu_->close();
    auto* menu = new QMenu(desk_);
    menu->setObjectName(QStringLiteral("日历日期菜单"));
    // Deleted once closed, so menu_ turns null and the next showMenu finds nothing to close.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QStringLiteral("那年今日…"), this, [this, day] { openWindow(day); });
    menu_ = menu;
    menu->popup(globalPos);
}

void SameDayActions::openWindow(QDate day) {
    if (window_)
        window_->close();
    auto* window = new SameDayWindow(day, entries_, desk_);
    connect(window, &SameDayWindow::dayChosen, this, [this](QDate chosen) { loadDay_(chosen); });
    window_ = window;
    // Over the desk, centred on it.
    const QRect area = desk_->frameGeometry();
    // Subtracting the window's own centre puts its centre on the centre of the desk's frame.
    window->move(area.center() - window->rect().center());
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace ledgerleaf
