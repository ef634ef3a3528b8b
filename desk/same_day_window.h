#pragma once

#include <QDate>
#include <QDialog>

class QTreeWidget;
class QTreeWidgetItem;

namespace ledgerleaf {

class DayEntries;

// "那年今日": a small window over the desk listing, newest first, the entries of other years on
// the same Gregorian day and on the same lunar day as a given day, each with its date, lunar
// date and the start of its memo. Double-click or Enter on a row asks for that day and closes
// the window.
class SameDayWindow : public QDialog {
    Q_OBJECT
  public:
    // Reads the memo of each row shown (one read per row) through `entries`.
    SameDayWindow(QDate day, DayEntries& entries, QWidget* parent);

    QTreeWidget* rows() const { return rows_; }

  signals:
    void dayChosen(QDate day);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void choose(QTreeWidgetItem* item);

    QTreeWidget* rows_;
    bool chosen_ = false;  // a row is chosen once, however it was activated
};

}  // namespace ledgerleaf
