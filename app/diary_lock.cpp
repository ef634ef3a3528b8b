#include "app/diary_lock.h"

#include <QDateTime>
#include <QTimer>
#include <chrono>

#include "core/date_time.h"
#include "platform/dialogs.h"

namespace ledgerleaf {

namespace {

// The local date and time of a moment given in seconds since 1970 UTC, as the program writes
// date-time texts ("2011年4月10日9时30分").
std::string localTimeText(std::int64_t seconds) {
    const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds).toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    const std::optional<double> value =
        fromParts({d.year(), d.month(), d.day(), t.hour(), t.minute(), 0});
    return value ? dateTimeText(*value) : std::string("不明时间");
}

}  // namespace

std::string openElsewhereQuestion(const DiaryLockInfo& other) {
    return "这本日记正在另一台电脑“" + other.holder.computer + "”上打开（用户“" +
           other.holder.user + "”，自" + localTimeText(other.since) +
           "起）。\r\n在两台电脑上同时书写，同步软件会产生冲突的副本，两边写的文字可能互相覆盖。"
           "\r\n建议先在那台电脑上关闭本程序，等同步完成后再打开。\r\n是否仍要在本机打开日记？";
}

DiaryLock::DiaryLock(std::filesystem::path lockFile, ComputerAndUser me, Dialogs& dialogs,
                     std::function<std::int64_t()> wallSeconds)
    : file_(std::make_unique<DiaryLockFile>(std::move(lockFile), std::move(me))),
      dialogs_(dialogs),
      wallSeconds_(wallSeconds ? std::move(wallSeconds)
                               : std::function<std::int64_t()>(secondsNow)) {}

DiaryLock::~DiaryLock() = default;

bool DiaryLock::askAndTake() {
    if (const auto other = file_->freshLockOfAnotherComputer(wallSeconds_())) {
        if (dialogs_.message(openElsewhereQuestion(*other), kAttention, MessageButtons::YesNo) !=
            MessageAnswer::Yes)
            return false;
    }
    // A folder that cannot be written gets no lock; the diary itself reports what it cannot
    // write, and the lock only warns.
    (void)file_->take(wallSeconds_());
    refresh_ = new QTimer(this);
    refresh_->setInterval(
        std::chrono::duration_cast<std::chrono::milliseconds>(DiaryLockFile::kRefreshEvery)
            .count());
    connect(refresh_, &QTimer::timeout, this, [this] { (void)file_->refresh(wallSeconds_()); });
    refresh_->start();
    return true;
}

}  // namespace ledgerleaf
