#include "app/start_sequence.h"

#include <QLineEdit>
#include <optional>
#include <string>

#include "app/book_animations.h"
#include "app/cover_window.h"
#include "app/damaged_diary_restore.h"
#include "app/diary_lock.h"
#include "app/different_moments_prompt.h"
#include "app/old_diary_backup.h"
#include "app/old_diary_upgrade.h"
#include "app/upgraded_diary_protection.h"
#include "desk/bookend_bar.h"
#include "desk/desk_window.h"
#include "desk/kept_text.h"
#include "desk/protection_memory.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/fatal_guard.h"
#include "platform/instance_guard.h"
#include "platform/program_exit.h"
#include "platform/progress.h"
#include "platform/widgets/progress_window.h"
#include "store/memo_database.h"
#include "store/record_facility.h"
#include "store/table_format.h"

namespace ledgerleaf {

namespace {

constexpr const char* kSecondCopy = "不要重复运行本程序，可能会损坏数据库!";
constexpr const char* kNoDatabase = "没有发现可用数据库，程序将自动创建新数据库";
constexpr const char* kCreated = "已建立新数据库，欢迎您继续使用本软件！";
constexpr const char* kWrongPassword = "密码错误，请重新输入或者退出程序";
constexpr const char* kDamaged = "数据库文件已损坏，无法打开，程序将退出！";
constexpr const char* kCheckingPassword = "正在核对密码…";
constexpr int kSplashMilliseconds = 1000;
constexpr const char* kProtectionDropped =
    "上次使用时日记设有密码，现在的日记文件却没有加密。\r\n"
    "日记文件可能被别的程序或别人换成了没有密码的文件。请检查日记的内容；"
    "需要时可以从“备份”文件夹中恢复，或双击锁形图标重新设置密码。";

// What the start says when the guard cannot be made (no other copy runs) or the diary cannot
// be created; the details come from the system.
std::string guardFailed(const InstanceGuard::Problem& problem) {
    return "无法确认本程序是否已在运行：锁文件“" + problem.lockFile + "”无法打开（" +
           problem.reason +
           "）。\r\n为避免两个程序同时写入数据库，本程序将退出。请删除或改名该位置上的同名文件夹，"
           "或检查该文件夹是否可以写入，然后重新启动本程序。";
}

std::string createFailed(const std::string& detail) {
    return "无法建立新数据库（" + detail +
           "），程序将退出。\r\n请检查程序所在的文件夹是否可以写入（例如U盘是否有写保护、"
           "文件夹是否只读、磁盘是否已满），然后重新启动本程序。";
}

}  // namespace

StartSequence::StartSequence(const AppServices& services, CoverWindow& cover)
    : services_(services), cover_(cover) {
    connect(&cover_, &CoverWindow::passwordConfirmed, this, [this] {
        runGuarded(services_.dialogs, services_.exit, [this] { confirm_start_password(); });
    });
    connect(&cover_, &CoverWindow::closeRequested, this, &StartSequence::onCoverCloseRequested);
}

StartSequence::~StartSequence() = default;

bool StartSequence::check_or_upgrade_database() {
    backupOldDiaryBeforeUpgrade(services_);
    std::string oldPassword;
    const bool ready = checkOrUpgradeOldDiary(services_.facility, services_.db, services_.dialogs,
                                              services_.exit, services_.programDir, &oldPassword);
    // A user who protected the old diary never keeps the new one in plain text unasked.
    if (ready && !oldPassword.empty() && !services_.exit.ended())
        offerProtectionOfUpgradedDiary(services_, &cover_, oldPassword);
    return ready;
}

void StartSequence::run() {
    runGuarded(services_.dialogs, services_.exit, [this] {
        std::optional<InstanceGuard::Problem> guardProblem;
        guard_ = InstanceGuard::acquire(services_.instanceName, &guardProblem);
        if (!guard_) {
            services_.dialogs.message(guardProblem ? guardFailed(*guardProblem) : kSecondCopy,
                                      kAttention);
            services_.exit.end(0);
            return;
        }
        // The diary open on another computer of a synced folder: ask before opening it here.
        diaryLock_ = std::make_unique<DiaryLock>(DiaryLockFile::pathIn(services_.programDir),
                                                 thisComputerAndUser(), services_.dialogs,
                                                 services_.wallSeconds);
        if (!diaryLock_->askAndTake()) {
            services_.exit.end(0);
            return;
        }
        if (!check_or_upgrade_database()) {
            if (services_.exit.ended())
                return;
            services_.dialogs.message(kNoDatabase, "信息：");
            if (const StoreResult created = services_.db.db_create(); !created) {
                services_.dialogs.message(createFailed(created.error), kAttention);
                services_.db.close_all();
                services_.exit.end(0);
                return;
            }
            services_.dialogs.message(kCreated, kAttention);
        }
        if (services_.exit.ended())
            return;
        // Files of two moments are not damage: they are told as such before anything else.
        if (!settleFilesOfDifferentMoments(services_)) {
            diaryLock_.reset();  // the start ends here: its lock file goes with it
            return;
        }
        if (const auto password = offerRestoreOfDamagedDiary(services_)) {
            // A protected backup was put in place with the password just typed for it.
            encryptedAtStart_ = true;
            if (const StoreResult opened = services_.db.open(*password); !opened)
                throw FatalError(opened.error);
            open_desk();
            return;
        }
        if (services_.facility.is_encrypted(kMemoDatabaseName)) {
            cover_.show_password_entry();
            encryptedAtStart_ = true;
            waitingForPassword_ = true;
            return;
        }
        // A diary that was protected must not turn unprotected without a word.
        if (rememberedProtected(services_.programDir))
            services_.dialogs.message(kProtectionDropped, kAttention);
        cover_.hide_password_entry();
        encryptedAtStart_ = false;
        services_.clock.processPendingEvents();
        services_.clock.waitProcessingEvents(kSplashMilliseconds);
        if (services_.exit.ended())
            return;
        // A diary that cannot be opened (damaged, or no diary of this program) ends here with
        // the error report, before the desk shows a day it cannot read. A conversion that could
        // not read the old diary leaves the new one open and current already.
        const StoreResult opened = services_.db.open();
        if (!opened && opened.error != open_error::kAlreadyOpen)
            throw FatalError(opened.error);
        open_desk();
    });
}

void StartSequence::confirm_start_password() {
    if (!waitingForPassword_)
        return;
    const std::string typed = cover_.passwordEdit()->text().toStdString();
    StoreResult opened;
    {
        // The key is derived on a worker; past half a second the progress window shows over
        // the cover (the stored cost of a diary protected on a faster PC can take a while).
        ProgressWindow progress(&cover_);
        ProgressTask task(&progress, kCheckingPassword, 0);
        DerivationWaitScope derivingOnWorker(services_.db.facility(), [&] { task.advance(0); });
        opened = services_.db.open(typed);
    }
    if (opened) {
        waitingForPassword_ = false;
        open_desk();
        return;
    }
    if (opened.error != open_error::kWrongPassword) {
        // The password fitted, or the pair could not even be read as far as its key check:
        // another try cannot help, and the user must not take damage for a typing mistake.
        // A backup that checks whole with this password may take the damaged pair's place.
        if (opened.error != open_error::kAlreadyOpen &&
            offerRestoreBehindPassword(services_, typed)) {
            if (services_.db.open(typed)) {
                waitingForPassword_ = false;
                open_desk();
                return;
            }
        }
        services_.dialogs.message(opened.error == open_error::kDamaged
                                      ? std::string(kDamaged)
                                      : "数据库无法打开（" + opened.error + "），程序将退出！",
                                  kAttention);
        waitingForPassword_ = false;
        services_.db.close_all();
        services_.exit.end(0);
        return;
    }
    services_.dialogs.message(kWrongPassword, kAttention);
    cover_.passwordEdit()->clear();
    cover_.passwordEdit()->setFocus(Qt::OtherFocusReason);
}

void StartSequence::open_desk() {
    // Only the warning above depends on it: a failure to note it is not worth a box.
    (void)rememberProtection(services_.programDir, encryptedAtStart_);
    // Text the last run could not save goes back on its day before the desk shows it.
    offerKeptTexts(services_.db, services_.dialogs, services_.programDir);
    cover_.hide();
    DeskServices deskServices{services_.db,   services_.dialogs,    services_.clock,
                              services_.exit, services_.programDir, encryptedAtStart_};
    deskServices.computerName = services_.computerName;
    deskServices.dailyBackups = true;
    deskServices.checkDiary = true;
    deskServices.makeSpreadsheet = services_.makeSpreadsheet;
    desk_ = std::make_unique<DeskWindow>(deskServices);
    if (services_.exit.ended())
        return;
    desk_->show();
    bookend_ = std::make_unique<BookendBar>();
    animations_ = std::make_unique<BookAnimations>(*desk_, *bookend_, cover_, services_.clock,
                                                   services_.db, services_.exit);
}

void StartSequence::onCoverCloseRequested() {
    // Closing the cover while it asks for the password ends the program: it must not stay
    // running without a window, since the guard would then refuse every new start.
    if (!waitingForPassword_)
        return;
    services_.db.close_all();
    services_.exit.end(0);
}

}  // namespace ledgerleaf
