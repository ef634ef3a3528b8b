/*
 * Builds a tab control from one QTabBar and one plain page widget per title, all children of the
 * folder. resizeEvent stretches every page over the whole folder and gives the bar the header row,
 * and showPage leaves only the current page visible. A tab change from the bar passes through
 * showPage before currentChanged is emitted.
 */
#include "platform/widgets/tab_folder.h"

#include <QPainter>
#include <QResizeEvent>
#include <QTabBar>

namespace ledgerleaf {

TabFolder::TabFolder(const QStringList& pageTitles, QWidget* parent)
    : QWidget(parent), bar_(new QTabBar(this)) {
    // A press anywhere in the folder (a page, the strip beside the headers) belongs to the
    // folder; it never travels on to the window behind it.
    setAttribute(Qt::WA_NoMousePropagation);
    bar_->setDrawBase(false);
    bar_->setAutoFillBackground(false);
    bar_->setStyleSheet(
        QStringLiteral(
            "QTabBar::tab { background: rgb(232,220,196); color: rgb(70,45,25);"
            " border: 1px solid rgb(150,118,84); border-bottom: none; padding: 1px 7px;"
            " border-top-left-radius: 3px; border-top-right-radius: 3px; margin-right: 1px; }"
            "QTabBar::tab:selected { background: %1; }"
            "QTabBar::tab:!selected { margin-top: 2px; }")
            .arg(kPageColour.name()));
    bar_->setExpanding(false);
    // A folder with a single page has nothing to switch to from the keyboard.
    bar_->setFocusPolicy(pageTitles.size() > 1 ? Qt::TabFocus : Qt::NoFocus);
    for (const QString& title : pageTitles) {
        bar_->addTab(title);
        auto* page = new QWidget(this);
        page->setObjectName(QStringLiteral("页_") + title);
        pages_.append(page);
    }
    // The pages were created after the bar and cover the header row, so without this they would
    // stack above it and hide the tabs.
    bar_->raise();
    connect(bar_, &QTabBar::currentChanged, this, [this](int index) {
        showPage(index);
        emit currentChanged(index);
    });
    // The bar already chose tab 0 while the tabs were being added, before the connection existed,
    // so the first page is shown here directly.
    showPage(0);
}

QWidget* TabFolder::page(int index) const {
    // An index out of range gives nullptr.
    return pages_.value(index);
}

int TabFolder::currentIndex() const {
    return bar_->currentIndex();
}

void TabFolder::setCurrentIndex(int index) {
    bar_->setCurrentIndex(index);
}

void TabFolder::showPage(int index) {
    for (int i = 0; i < pages_.size(); ++i)
        pages_[i]->setVisible(i == index);
    bar_->raise();
}

void TabFolder::resizeEvent(QResizeEvent* event) {
    for (QWidget* page : pages_)
        page->setGeometry(0, 0, event->size().width(), event->size().height());
    const QSize hint = bar_->sizeHint();
    // The bar is as wide as its tabs ask, at most the folder's width, which leaves the rest of the
    // header row free for page controls.
    bar_->setGeometry(0, 0, qMin(hint.width(), width()), kHeaderHeight);
}

void TabFolder::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // For a 200 by 100 folder this is (0, 19, 199, 80). drawRect's pen reaches x 199 and y 99, and
    // the top line meets the tabs' bottom edge.
    const QRect frame(0, kHeaderHeight - 1, width() - 1, height() - kHeaderHeight);
    p.fillRect(frame, kPageColour);
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(frame);
}

}  // namespace ledgerleaf
