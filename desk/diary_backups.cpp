#include "desk/diary_backups.h"

#include "core/date_time.h"
#include "desk/desk_services.h"
#include "desk/desk_texts.h"
#include "desk/diary_check.h"
#include "desk/memo_panel.h"
#include "platform/clock.h"
#include "store/backup_folder.h"
#include "store/memo_database.h"
#include "store/record_facility.h"

namespace ledgerleaf {

namespace {

constexpr int kDayCheckMilliseconds = 10 * 60 * 1000;
// The longest the daily backup's copy holds the desk's event loop at a time.
constexpr std::chrono::microseconds kSlice{4000};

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
    // One slice of the copy each time the event loop has nothing else to do.
    slices_.setInterval(0);
    connect(&slices_, &QTimer::timeout, this, &DiaryBackups::copySlice);
}

void DiaryBackups::startDailyBackups() {
    dayCheck_.start();
    QTimer::singleShot(0, this, &DiaryBackups::startDaily);
}

DiaryBackups::~DiaryBackups() {
    // The program is ending: a running backup stops and removes its partial folder.
    abandonCopy();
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
    r.computer = services_.computerName;
    return r;
}

void DiaryBackups::startDaily() {
    const double today = services_.clock.today();
    if (running() || triedDay_ == today)
        return;
    triedDay_ = today;
    if (hasBackupOn(root(), today, services_.computerName) ||
        !services_.db.facility().has_current())
        return;
    daily_ = request();
    std::string error;
    const std::optional<std::filesystem::path> partial = startPartialFolder(daily_, error);
    if (!partial) {
        onDailyFinished(BackupResult{BackupResult::Kind::Failed, {}, error});
        return;
    }
    const StoreResult started = services_.db.facility().begin_copy(backupTableFile(*partial));
    if (!started) {
        discardPartial(*partial);
        onDailyFinished(
            BackupResult{BackupResult::Kind::Failed, {}, "写入备份失败：" + started.error});
        return;
    }
    partial_ = *partial;
    copying_ = true;
    slices_.start();
}

void DiaryBackups::copySlice() {
    std::string error;
    const CopyProgress progress = services_.db.facility().continue_copy(kSlice, &error);
    if (progress == CopyProgress::More)
        return;
    slices_.stop();
    copying_ = false;
    if (progress != CopyProgress::Done) {
        discardPartial(partial_);
        // A copy abandoned because the diary was closed or rewritten meanwhile is no failure.
        onDailyFinished(progress == CopyProgress::Failed
                            ? BackupResult{BackupResult::Kind::Failed, {}, "写入备份失败：" + error}
                            : BackupResult{BackupResult::Kind::Cancelled, {}, {}});
        return;
    }
    // The rest only touches the copy and the backup folder.
    worker_ = std::jthread([this, r = daily_, partial = partial_](std::stop_token stop) {
        const BackupResult result = completeBackup(r, partial, stop);
        QMetaObject::invokeMethod(
            this, [this, result] { onDailyFinished(result); }, Qt::QueuedConnection);
    });
}

void DiaryBackups::abandonCopy() {
    if (!copying_)
        return;
    slices_.stop();
    copying_ = false;
    services_.db.facility().abandon_copy();
    discardPartial(partial_);
}

void DiaryBackups::waitIdle() {
    if (services_.diaryCheck)
        services_.diaryCheck->stop();
    if (worker_.joinable())
        worker_.join();
}

void DiaryBackups::onDailyFinished(const BackupResult& result) {
    if (worker_.joinable())
        worker_.join();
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
    // The backup taken now holds the diary as it is now, so a daily copy still in progress is
    // given up for it.
    abandonCopy();
    waitIdle();
    BackupRequest r = request();
    r.rotate = false;
    const BackupResult result = writeBackup(r);
    if (result.kind == BackupResult::Kind::Failed)
        reportFailure(result.error);
    return result;
}

}  // namespace ledgerleaf
