#include "desk/diary_backups.h"

#include <QCoreApplication>
#include <atomic>
#include <chrono>

#include "core/date_time.h"
#include "desk/desk_services.h"
#include "desk/desk_texts.h"
#include "desk/diary_check.h"
#include "desk/memo_panel.h"
#include "platform/clock.h"
#include "platform/memory_trim.h"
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
    : services_(services), memo_(memo), progress_(nullptr, services.progressSeconds) {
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
    dailyStarted_ = true;
    noteBackedUp();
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
    // From here on only a backup taken now counts as holding the diary.
    backedUpAs_.reset();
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
    // The copy holds the diary as it is now: the desk writes through the same connection, on this
    // thread.
    noteBackedUp();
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
    if (!result)
        backedUpAs_.reset();
    returnFreedMemoryToSystem();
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

void DiaryBackups::noteBackedUp() {
    backedUpAs_ = readPairWriteCount(request().tableFile);
}

void DiaryBackups::refreshAtClose(QWidget& owner) {
    if (!dailyStarted_)
        return;
    abandonCopy();
    waitIdle();
    const BackupRequest r = request();
    const std::optional<PairWriteCount> now = readPairWriteCount(r.tableFile);
    if (backedUpAs_ && now && *now == *backedUpAs_)
        return;
    // On a worker, so the progress window can show and the window system gets its answers.
    std::atomic<bool> done{false};
    BackupResult result;
    {
        std::jthread worker([&] {
            result = writeBackup(r);
            done = true;
        });
        progress_.setOwner(&owner);
        ProgressTask task(&progress_, "正在更新今日的备份…", 0);
        while (!done) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            task.advance(0);
        }
    }
    if (result)
        backedUpAs_ = now;
    emit closeRefreshFinished(result);
}

}  // namespace ledgerleaf
