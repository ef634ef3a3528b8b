#pragma once

#include <QObject>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QString;
class QWidget;

namespace ledgerleaf {

class SortedListBox;
class WindowDragger;

// The search page of the left page: the prompt, the keyword field, the search button, the
// result list and the two export buttons. Enter on the window's other controls runs the search.
class SearchPanel : public QObject {
    Q_OBJECT
  public:
    explicit SearchPanel(QWidget& page);

    QString keyword() const;
    // Empties the result list; no item is chosen by it.
    void clearResults();
    // A result item standing for a record, and a message item standing for none.
    void addResult(const QString& text, int number);
    void addResultMessage(const QString& text);
    // The record number of each result item in list order, none for a message item.
    std::vector<std::optional<int>> resultNumbers() const;
    std::optional<int> resultNumber(int row) const;
    void enableResultsExport(bool enabled);

    // Makes the search button the default of `window`: Enter on any control of the window but
    // `takesEnter` runs the search. Call once every control of the window exists.
    void becomeDefaultOf(QWidget& window, QWidget* takesEnter);
    // The prompt moves the window.
    void attachMouse(WindowDragger& dragger);
    // The page's controls in the window's keyboard order.
    std::vector<QWidget*> tabChain() const;

  signals:
    void searchRequested();
    void resultChosen(int row);
    void exportAllRequested();
    void exportResultsRequested();

  private:
    QLabel* prompt_;
    QLineEdit* keywordEdit_;
    QPushButton* searchButton_;
    SortedListBox* resultList_;
    QPushButton* exportResultsButton_;
    QPushButton* exportAllButton_;
};

}  // namespace ledgerleaf
