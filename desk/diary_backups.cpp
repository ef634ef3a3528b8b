#include "desk/diary_backups.h"

#include <QLabel>
#include <QPlainTextEdit>

#include "core/date_time.h"
#include "desk/desk_controls.h"
#include "desk/desk_services.h"
#include "desk/desk_texts.h"
#include "desk/diary_check.h"
#include "platform/clock.h"
#include "store/backup_folder.h"
#include "store/memo_database.h"

namespace ledgerleaf {

namespace {

constexpr int kDayCheckMilliseconds = 10 * 60 * 1000;

}  // namespace

DiaryBackups::DiaryBackups(DeskServices& services, DeskControls& controls)
    : services_(services), c_(controls) {
    // The failure stays in the label until the next edit, which shows the label's own text.
    connect(c_.memoEditor, &QPlainTextEdit::textChanged, this, [this] {
        if (noteShown_) {
            noteShown_ = false;
            c_.saveStatus->setText(QString::fromUtf8(desk_texts::kSaveStatus));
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
    c_.saveStatus->setText(QString::fromStdString(text));
    c_.saveStatus->setToolTip(QString::fromStdString(text));
    c_.saveStatus->show();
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
