#pragma once

#include <QObject>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/diary_lock_file.h"

class QTimer;

namespace ledgerleaf {

class Dialogs;

// The start's side of the lock file beside the diary: a start that finds the diary open on
// another computer (its lock refreshed within the last ten minutes) asks before opening it;
// once the diary opens, this computer's lock replaces any other and is refreshed every minute
// until the program ends, when it is removed.
class DiaryLock : public QObject {
  public:
    // `wallSeconds` gives the time (seconds since 1970 UTC).
    DiaryLock(std::filesystem::path lockFile, ComputerAndUser me, Dialogs& dialogs,
              std::function<std::int64_t()> wallSeconds);
    ~DiaryLock() override;

    // Asks when another computer's fresh lock is there; false when the user chose not to open
    // the diary here. Then takes the lock for this computer and starts refreshing it.
    [[nodiscard]] bool askAndTake();
    const DiaryLockFile& file() const { return *file_; }

  private:
    std::unique_ptr<DiaryLockFile> file_;
    Dialogs& dialogs_;
    std::function<std::int64_t()> wallSeconds_;
    QTimer* refresh_ = nullptr;
};

// The question for a diary open on another computer.
std::string openElsewhereQuestion(const DiaryLockInfo& other);

}  // namespace ledgerleaf
