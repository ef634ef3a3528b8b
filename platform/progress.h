#pragma once

#include <string>

namespace ledgerleaf {

// The progress of a long task that runs to completion on the user-interface thread (an export,
// re-sealing the diary under a new password), shown to the user while it runs. A task that is
// over quickly shows nothing.
class Progress {
  public:
    virtual ~Progress() = default;

    // A task of `total` days begins; `text` says what it does ("正在导出…").
    virtual void begin(const std::string& text, int total) = 0;
    // `done` of the task's days are finished.
    virtual void advance(int done) = 0;
    // The task is over (also when it stopped early); nothing of it is shown any more.
    virtual void end() = 0;
};

// Ends the task on every way out of a scope, so that no window stays behind a message.
class ProgressTask {
  public:
    ProgressTask(Progress* progress, const std::string& text, int total) : progress_(progress) {
        if (progress_)
            progress_->begin(text, total);
    }
    ~ProgressTask() { end(); }
    ProgressTask(const ProgressTask&) = delete;
    ProgressTask& operator=(const ProgressTask&) = delete;

    void advance(int done) {
        if (progress_)
            progress_->advance(done);
    }
    // Ends the task now (before a closing message); later calls do nothing.
    void end() {
        if (progress_)
            progress_->end();
        progress_ = nullptr;
    }

  private:
    Progress* progress_;
};

}  // namespace ledgerleaf
