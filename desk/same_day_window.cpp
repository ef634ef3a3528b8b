/*
 * Builds a dialog that lists the diary entries of other years that fall on the same Gregorian day
 * and, when the day has a lunar date, on the same lunar day. The constructor gathers every valid
 * entry from DayEntries as a DiaryDay, passes them to sameDayInOtherYears, and adds a bold heading
 * for each group with one row per match. Each match row stores its QDate under kDateRole, which is
 * what sets it apart from headings and placeholder lines. Row activation and Enter both lead to
 * choose, which closes the window and emits dayChosen at most once.
 */
#include "desk/same_day_window.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <string>
#include <vector>

#include "calendar/lunar_names.h"
#include "calendar/lunar_table.h"
#include "calendar/same_day.h"
#include "desk/day_entries.h"
#include "desk/entry_preview.h"

namespace ledgerleaf {
namespace {

// The length is passed explicitly, so the conversion never relies on a terminator; a string_view
// need not have one.
QString utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}
QString utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Joins the year's stem-branch name, the year sign, the month name (leap flag included) and the
// day name, with no separators.
QString lunarText(const LunarDate& lunar) {
    return utf8(yearStemBranch(lunar.year)) + QStringLiteral("年") +
           utf8(lunarMonthName(lunar.month, lunar.leap)) + utf8(lunarDayName(lunar.day));
}

QString dateText(int year, int month, int day) {
    return QStringLiteral("%1年%2月%3日").arg(year).arg(month).arg(day);
}

// Only match rows set this role. Headings and placeholder rows leave it invalid, and fitColumn,
// the loop that picks the first current row, and choose all test for that.
constexpr int kDateRole = Qt::UserRole;

// Widens `column` to the widest text of the day rows (the headings span the whole row), never
// narrower than `least`; returns the width.
int fitColumn(QTreeWidget& tree, int column, int least) {
    // Starting from `least` means a tree with no day rows keeps the given minimum width.
    int width = least;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        QTreeWidgetItem* item = *it;
        if (!item->data(0, kDateRole).isValid())
            continue;
        // The index is rebuilt from the model: the row within its parent, under the parent's
        // top-level index. This relies on every day row being a child of a top-level heading,
        // which addGroup guarantees.
        const QModelIndex cell =
            tree.model()->index(item->parent()->indexOfChild(item), column,
                                tree.model()->index(tree.indexOfTopLevelItem(item->parent()), 0));
        // A row's first cell starts one indentation in.
        const int indent = column == 0 ? tree.indentation() : 0;
        // For example, a size hint of 108 plus an indentation of 20 gives 128 for column 0, which
        // beats a minimum of 120.
        width = std::max(width, tree.sizeHintForIndex(cell).width() + indent);
    }
    tree.setColumnWidth(column, width);
    return width;
}

}  // namespace

SameDayWindow::SameDayWindow(QDate day, DayEntries& entries, QWidget* parent)
    : QDialog(parent), rows_(new QTreeWidget(this)) {
    setObjectName(QStringLiteral("那年今日窗口"));
    setWindowTitle(QStringLiteral("那年今日"));
    // The dialog is deleted once it closes, and that includes the close() in choose.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(560, 360);

    rows_->setObjectName(QStringLiteral("那年今日列表"));
    rows_->setColumnCount(3);
    rows_->setHeaderLabels(
        {QStringLiteral("日期"), QStringLiteral("农历"), QStringLiteral("备忘")});
    // Groups cannot be collapsed; addGroup expands each heading, and no branch arrows are drawn.
    rows_->setRootIsDecorated(false);
    rows_->setItemsExpandable(false);
    rows_->setUniformRowHeights(true);
    rows_->header()->setStretchLastSection(true);
    // These starting widths match the minimums that fitColumn receives further down.
    rows_->setColumnWidth(0, 120);
    rows_->setColumnWidth(1, 150);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(rows_);

    std::vector<DiaryDay> days;
    // This reserves an upper bound; invalid entries are skipped below, so fewer DiaryDay records
    // may be added.
    days.reserve(entries.all().size());
    for (const auto& [number, entry] : entries.all()) {
        if (!entry.valid())
            continue;
        const QDate date = DayEntries::dateOf(number);
        days.push_back({date.year(), date.month(), date.day(), number});
    }
    const SameDayRows found = sameDayInOtherYears(day.year(), day.month(), day.day(), days);
    // When the table has no lunar date for the day, the result is empty and the lunar group is
    // left out entirely.
    const auto lunar = LunarTable::find(day.year(), day.month(), day.day());

    // Headings are only enabled, not selectable, so they cannot become the current item by
    // selection.
    auto addGroup = [&](const QString& title, const std::vector<SameDayRow>& group) {
        auto* head = new QTreeWidgetItem(rows_, {title});
        head->setFlags(Qt::ItemIsEnabled);
        head->setFirstColumnSpanned(true);
        QFont bold = head->font(0);
        bold.setBold(true);
        head->setFont(0, bold);
        // An empty group still shows its heading, followed by a placeholder line without
        // kDateRole.
        if (group.empty()) {
            auto* none = new QTreeWidgetItem(head, {QStringLiteral("（没有记录）")});
            none->setFlags(Qt::ItemIsEnabled);
            none->setFirstColumnSpanned(true);
        }
        for (const SameDayRow& row : group) {
            // The entry is looked up again by date. If none is found, the memo column stays empty.
            const DayEntries::Entry* entry = entries.find(QDate(row.year, row.month, row.day));
            QString lunarColumn = lunarText(row.lunar);
            // This flag is set when the match stands on the last day of a month that has no
            // thirtieth; the appended note tells the user so.
            if (row.lastDayForThirtieth)
                lunarColumn += QStringLiteral("（当月无三十）");
            QString memo;
            if (entry) {
                // Each row shown causes one memo read.
                memo = memoPreview(QString::fromStdString(entries.readMemo(*entry)));
                // The picture marker gets a leading space only when there is memo text in front of
                // it.
                if (entry->picture)
                    memo +=
                        memo.isEmpty() ? QStringLiteral("(有图片)") : QStringLiteral(" (有图片)");
            }
            auto* item = new QTreeWidgetItem(
                head, {dateText(row.year, row.month, row.day), lunarColumn, memo});
            item->setData(0, kDateRole, QDate(row.year, row.month, row.day));
            // The tooltip repeats the memo, which may be wider than the stretched last column.
            item->setToolTip(2, memo);
        }
        head->setExpanded(true);
    };
    // The Gregorian group is always added, even when it has no matches.
    addGroup(QStringLiteral("公历同日：%1月%2日").arg(day.month()).arg(day.day()), found.gregorian);
    if (lunar) {
        addGroup(QStringLiteral("农历同日：") + utf8(lunarMonthName(lunar->month, lunar->leap)) +
                     utf8(lunarDayName(lunar->day)),
                 found.lunar);
    }
    // Whole dates and lunar dates, in the fonts and scales of this screen; the memo column keeps
    // a useful width beside them.
    const int taken = fitColumn(*rows_, 0, 120) + fitColumn(*rows_, 1, 150);
    // The 290 extra pixels are kept for the memo column. For example, column widths of 128 and 150
    // give 278 + 290 = 568, which is wider than the starting 560. The window only ever widens
    // here.
    resize(std::max(width(), taken + 290), height());
    // The first row of an entry is current, so Enter works at once.
    for (QTreeWidgetItemIterator it(rows_); *it; ++it) {
        // If no row carries a date, no item is made current, and Enter does nothing because choose
        // returns on null.
        if ((*it)->data(0, kDateRole).isValid()) {
            rows_->setCurrentItem(*it);
            break;
        }
    }
    connect(rows_, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { choose(item); });
}

void SameDayWindow::keyPressEvent(QKeyEvent* event) {
    // Enter chooses the current row rather than pressing a default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The current item may be null or a heading; choose ignores both.
        choose(rows_->currentItem());
        return;
    }
    QDialog::keyPressEvent(event);
}

void SameDayWindow::choose(QTreeWidgetItem* item) {
    // Once a row has been chosen, any later activation or Enter returns here.
    if (!item || chosen_)
        return;
    const QDate date = item->data(0, kDateRole).toDate();
    if (!date.isValid())
        return;  // a group heading or the "none" line
    chosen_ = true;
    // The window is closed before the signal is emitted. WA_DeleteOnClose defers the deletion, so
    // emitting from this object afterwards is still valid.
    close();
    emit dayChosen(date);
}

}  // namespace ledgerleaf
