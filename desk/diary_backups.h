#pragma once

#include <QObject>
#include <QTimer>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/widgets/progress_window.h"
#include "store/backup_freshness.h"
#include "store/backup_writer.h"

namespace ledgerleaf {

class MemoPanel;
struct DeskServices;

// The diary's backups while the desk is open: the daily backup, taken once per calendar day,
// and the backups right before a risky operation, taken at once.
//
// The daily backup copies the pair through the diary's own connection, a few milliseconds at a
// time between the desk's events, so a keystroke waits at most for one such slice and its save
// is carried into the copy instead of starting it over (a reader of its own would hold every
// save off while it copies, or start over after each one). Syncing, comparing with the newest
// backup, renaming and rotating then run on a worker thread. A failed daily backup is reported
// once per run in the save status label ("今日备份失败：…") and tried again the next day; it
// never stops the diary.
class DiaryBackups : public QObject {
    Q_OBJECT
  public:
    DiaryBackups(DeskServices& services, MemoPanel& memo);
    ~DiaryBackups() override;

    // From now on takes the daily backup: today's soon, then whenever the day changes.
    void startDailyBackups();
    // Starts today's backup on the worker unless today has one or it was tried today already.
    // Called once the desk is open, and again by a timer when the day changes.
    void startDaily();
    // A backup right now (before the hidden clear, before setting or removing a password);
    // waits for a daily backup that is running first. Never rotates away what it just wrote.
    BackupResult backupNow();
    // As the desk closes: when the diary was written after today's backup (or, without one,
    // after the desk opened), a fresh backup, so that what was written today is in a backup
    // too. Takes at most the time of one backup; a progress window shows past half a second.
    // Only when the desk takes the daily backups.
    void refreshAtClose(QWidget& owner);
    // Waits for the daily backup's worker, if one runs, and stops the check of the diary's
    // values (DiaryCheck): called before anything replaces, re-seals or clears the diary, so
    // that nothing else reads it meanwhile.
    void waitIdle();
    bool running() const { return copying_ || worker_.joinable(); }

    std::filesystem::path root() const;
    // Shows a short note about the backups in the save status label, until the next edit.
    void showNote(const std::string& text);

  signals:
    // A daily backup ended (for tests and the benchmark).
    void dailyFinished(const ledgerleaf::BackupResult& result);
    // The backup as the desk closed ended (for tests).
    void closeRefreshFinished(const ledgerleaf::BackupResult& result);

  private:
    void copySlice();
    // Stops a daily backup that is still copying and removes its partial folder.
    void abandonCopy();
    void onDailyFinished(const BackupResult& result);
    void reportFailure(const std::string& error);
    // What was written of the diary when its last backup was taken (or the desk opened).
    void noteBackedUp();
    BackupRequest request() const;

    DeskServices& services_;
    MemoPanel& memo_;
    QTimer dayCheck_;
    QTimer slices_;
    bool copying_ = false;
    BackupRequest daily_;
    std::filesystem::path partial_;
    std::jthread worker_;
    double triedDay_ = -1;
    bool failureShown_ = false;
    bool noteShown_ = false;
    bool dailyStarted_ = false;
    std::optional<PairWriteCount> backedUpAs_;
    ProgressWindow progress_;
};

}  // namespace ledgerleaf
