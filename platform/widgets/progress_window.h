#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>
#include <string>

#include "platform/progress.h"

class QLabel;
class QProgressBar;
class QWidget;

namespace ledgerleaf {

// The progress of a long task as a modal window over `owner`: the task's text ("正在导出…"),
// the days finished of all days, and a bar (a task of no days, such as deriving a key, shows only
// a busy bar). It appears only once the task has run for half a
// second, and from then on is repainted as the task goes on; while it shows, no other window of
// the program takes input. It cannot be closed or cancelled: the task runs to its end, and end()
// takes the window away.
//
// `seconds` is a steady clock in seconds (any origin); empty means the system's.
class ProgressWindow : public Progress {
  public:
    static constexpr double kShowAfterSeconds = 0.5;

    explicit ProgressWindow(QWidget* owner, std::function<double()> seconds = {});
    ~ProgressWindow() override;

    // The window the progress window shows over, from the next task on (when the owner is made
    // after this object).
    void setOwner(QWidget* owner) { owner_ = owner; }

    void begin(const std::string& text, int total) override;
    void advance(int done) override;
    void end() override;

    // The window, once it was made (for tests); its object name is "进度窗".
    QDialog* window() const { return window_; }

  private:
    void show();
    void update(int done);

    QWidget* owner_;
    std::function<double()> seconds_;
    // Deleted with its owner when that goes first.
    QPointer<QDialog> window_;
    QLabel* text_ = nullptr;
    QLabel* count_ = nullptr;
    QProgressBar* bar_ = nullptr;
    bool running_ = false;
    int total_ = 0;
    double startedAt_ = 0;
    double repaintedAt_ = 0;
};

}  // namespace ledgerleaf
