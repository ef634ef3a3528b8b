/*
 * Creates the search page's controls at fixed positions on the given page and passes button clicks
 * and list choices on as its own signals. Result items carry a record number as their
 * SortedListBox value, while message items carry none; resultNumber and resultNumbers return an
 * empty optional for those. Every change to the list happens under a QSignalBlocker, so filling or
 * clearing it emits no choice.
 */
#include "desk/search_panel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "desk/control_factory.h"
#include "desk/default_button.h"
#include "desk/desk_font.h"
#include "desk/desk_texts.h"
#include "desk/window_dragger.h"
#include "platform/widgets/sorted_list_box.h"

namespace ledgerleaf {

namespace cf = control_factory;

// The panel is parented to the page and is deleted with it.
SearchPanel::SearchPanel(QWidget& page) : QObject(&page) {
    prompt_ = cf::plainLabel(&page, QStringLiteral("搜索提示标签"),
                             QStringLiteral("请输入搜索关键词："), {5, 24, 104, 24});
    // Nine Chinese characters need the smaller size in its 104 pixels.
    prompt_->setFont(DeskFont::font(DeskFont::kSmallPointSize));
    keywordEdit_ = new QLineEdit(&page);
    keywordEdit_->setObjectName(QStringLiteral("搜索内容编辑框"));
    keywordEdit_->setGeometry(117, 24, 179, 20);
    searchButton_ =
        cf::button(&page, QStringLiteral("搜索按钮"), QStringLiteral("搜索"), {301, 23, 60, 24});
    resultList_ = new SortedListBox(&page);
    resultList_->setObjectName(QStringLiteral("搜索结果列表框"));
    resultList_->setGeometry(5, 56, 291, 123);
    exportResultsButton_ = cf::button(&page, QStringLiteral("结果导出按钮"),
                                      QStringLiteral("结果导出\n至EXCEL"), {300, 94, 60, 32});
    // Export of results stays disabled until a search with a keyword turns it on.
    exportResultsButton_->setEnabled(false);
    exportResultsButton_->setToolTip(QString::fromUtf8(desk_texts::kTipExport));
    exportAllButton_ = cf::button(&page, QStringLiteral("全库导出按钮"),
                                  QStringLiteral("全库导出\n至EXCEL"), {300, 140, 60, 32});
    exportAllButton_->setToolTip(QString::fromUtf8(desk_texts::kTipExport));

    connect(searchButton_, &QPushButton::clicked, this, &SearchPanel::searchRequested);
    connect(resultList_, &SortedListBox::itemChosen, this, &SearchPanel::resultChosen);
    connect(exportAllButton_, &QPushButton::clicked, this, &SearchPanel::exportAllRequested);
    connect(exportResultsButton_, &QPushButton::clicked, this,
            &SearchPanel::exportResultsRequested);
}

QString SearchPanel::keyword() const {
    return keywordEdit_->text();
}

void SearchPanel::clearResults() {
    // The blocker restores the list's signals when it goes out of scope.
    const QSignalBlocker block(resultList_);
    resultList_->clear();
}

void SearchPanel::addResult(const QString& text, int number) {
    const QSignalBlocker block(resultList_);
    resultList_->addItemWithValue(text, number);
}

void SearchPanel::addResultMessage(const QString& text) {
    const QSignalBlocker block(resultList_);
    resultList_->addPlainItem(text);
}

// One entry per list row, message rows included, in list order.
std::vector<std::optional<int>> SearchPanel::resultNumbers() const {
    std::vector<std::optional<int>> numbers;
    const int count = resultList_->count();
    numbers.reserve(static_cast<std::size_t>(count));
    for (int row = 0; row < count; ++row)
        numbers.push_back(resultList_->valueAt(row));
    return numbers;
}

std::optional<int> SearchPanel::resultNumber(int row) const {
    return resultList_->valueAt(row);
}

void SearchPanel::enableResultsExport(bool enabled) {
    exportResultsButton_->setEnabled(enabled);
}

void SearchPanel::becomeDefaultOf(QWidget& window, QWidget* takesEnter) {
    searchButton_->setDefault(true);
    // Each call creates a further DefaultButton, so this is meant to be called once.
    new DefaultButton(searchButton_, &window, takesEnter);
}

void SearchPanel::attachMouse(WindowDragger& dragger) {
    // Only the prompt label drags the window; the other controls keep their presses.
    dragger.addHandle(prompt_);
}

std::vector<QWidget*> SearchPanel::tabChain() const {
    // Keyword field, search button, result list, then the two export buttons: this order is the
    // keyboard order.
    return {keywordEdit_, searchButton_, resultList_, exportResultsButton_, exportAllButton_};
}

}  // namespace ledgerleaf
