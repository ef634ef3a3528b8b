#include "platform/widgets/progress_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <utility>

namespace ledgerleaf {

namespace {

// Between two repaints of a shown window.
constexpr double kRepaintEverySeconds = 0.05;

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A dialog the user cannot close: no close box, and Esc or a close request do nothing.
class UnclosableDialog : public QDialog {
  public:
    using QDialog::QDialog;
    void reject() override {}

  protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

}  // namespace

ProgressWindow::ProgressWindow(QWidget* owner, std::function<double()> seconds)
    : owner_(owner),
      seconds_(seconds ? std::move(seconds) : std::function<double()>(steadySeconds)) {}

ProgressWindow::~ProgressWindow() {
    delete window_;
}

void ProgressWindow::begin(const std::string& text, int total) {
    running_ = true;
    total_ = std::max(total, 0);
    startedAt_ = seconds_();
    if (window_ && window_->parentWidget() != owner_)
        delete window_;
    if (window_) {
        text_->setText(QString::fromStdString(text));
        window_->hide();
    } else {
        window_ = new UnclosableDialog(owner_,
                                       Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        window_->setObjectName(QStringLiteral("进度窗"));
        window_->setWindowTitle(QString::fromStdString(text));
        window_->setWindowModality(Qt::ApplicationModal);
        text_ = new QLabel(QString::fromStdString(text), window_);
        count_ = new QLabel(window_);
        bar_ = new QProgressBar(window_);
        bar_->setTextVisible(false);
        auto* layout = new QVBoxLayout(window_);
        layout->addWidget(text_);
        layout->addWidget(count_);
        layout->addWidget(bar_);
        window_->setMinimumWidth(320);
    }
    window_->setWindowTitle(QString::fromStdString(text));
    update(0);
}

void ProgressWindow::update(int done) {
    done = std::clamp(done, 0, total_);
    // A task of no days (deriving a key) has nothing to count: the bar only shows it is busy.
    count_->setVisible(total_ > 0);
    count_->setText(QStringLiteral("已完成 %1 / %2 天").arg(done).arg(total_));
    bar_->setRange(0, total_ > 0 ? total_ : 0);
    bar_->setValue(done);
}

void ProgressWindow::show() {
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void ProgressWindow::advance(int done) {
    if (!running_ || !window_)
        return;
    const double now = seconds_();
    if (!window_->isVisible()) {
        if (now - startedAt_ < kShowAfterSeconds)
            return;  // a short task shows nothing and takes no events
        update(done);
        show();
    } else if (now - repaintedAt_ < kRepaintEverySeconds) {
        return;
    } else {
        update(done);
    }
    repaintedAt_ = now;
    // Paints the window; input for the other windows is refused while the modal window shows.
    QCoreApplication::processEvents();
}

void ProgressWindow::end() {
    if (!running_)
        return;
    running_ = false;
    if (window_ && window_->isVisible()) {
        window_->hide();
        QCoreApplication::processEvents();
    }
}

}  // namespace ledgerleaf
