#include "desk/diary_backups.h"

#include "core/date_time.h"
#include "desk/desk_services.h"
#include "desk/memo_panel.h"
#include "platform/clock.h"
#include "store/backup_folder.h"
#include "store/memo_database.h"

namespace ledgerleaf {

namespace {

constexpr int kDayCheckMilliseconds = 10 * 60 * 1000;

}  // namespace

DiaryBackups::DiaryBackups(DeskServices& services, MemoPanel& memo)
    : services_(services), memo_(memo) {
    // The failure stays in the label until the next edit, which shows the label's own text.
    connect(&memo_, &MemoPanel::memoEdited, this, [this] {
        if (noteShown_) {
            noteShown_ = false;
            memo_.restoreSaveStatusText();
        }
    });
    dayCheck_.setInterval(kDayCheckMilliseconds);
    connect(&dayCheck_, &QTimer::timeout, this, &DiaryBackups::startDaily);
}

void DiaryBackups::startDailyBackups() {
    dayCheck_.start();
    QTimer::singleShot(0, this, &DiaryBackups::startDaily);
}

DiaryBackups::~DiaryBackups() {
    // The program is ending: a running backup stops at its next step and removes its
    // partial folder.
    if (worker_.joinable()) {
        worker_.request_stop();
        worker_.join();
    }
}

std::filesystem::path DiaryBackups::root() const {
    return backupRootOf(services_.programDir);
}

BackupRequest DiaryBackups::request() const {
    BackupRequest r;
    r.tableFile = services_.programDir / "ledgerleaf.edb";
    r.backupRoot = root();
    r.now = services_.clock.now();
    return r;
}

void DiaryBackups::startDaily() {
    const double today = services_.clock.today();
    if (worker_.joinable() || triedDay_ == today)
        return;
    triedDay_ = today;
    if (hasBackupOn(root(), today))
        return;
    const BackupRequest r = request();
    worker_ = std::jthread([this, r](std::stop_token stop) {
        const BackupResult result = writeBackup(r, stop);
        QMetaObject::invokeMethod(
            this, [this, result] { onDailyFinished(result); }, Qt::QueuedConnection);
    });
}

void DiaryBackups::waitIdle() {
    if (worker_.joinable())
        worker_.join();
}

void DiaryBackups::onDailyFinished(const BackupResult& result) {
    waitIdle();
    if (result.kind == BackupResult::Kind::Failed)
        reportFailure(result.error);
    emit dailyFinished(result);
}

void DiaryBackups::reportFailure(const std::string& error) {
    if (failureShown_)
        return;
    failureShown_ = true;
    showNote("今日备份失败：" + error);
}

void DiaryBackups::showNote(const std::string& text) {
    noteShown_ = true;
    memo_.showSaveNote(QString::fromStdString(text));
}

BackupResult DiaryBackups::backupNow() {
    waitIdle();
    BackupRequest r = request();
    r.rotate = false;
    const BackupResult result = writeBackup(r);
    if (result.kind == BackupResult::Kind::Failed)
        reportFailure(result.error);
    return result;
}

}  // namespace ledgerleaf
