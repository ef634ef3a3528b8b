#include "desk/password_flows.h"

#include <QApplication>

#include "desk/desk_services.h"
#include "desk/diary_backups.h"
#include "desk/protection_memory.h"
#include "desk/skin_band.h"
#include "platform/dialogs.h"
#include "platform/program_exit.h"
#include "store/backup_reseal.h"
#include "store/memo_database.h"
#include "store/record_facility.h"

namespace ledgerleaf {

namespace {

constexpr const char* kEncryptCancelled = "您选择了‘取消’，因此数据库将不会被加密！";
constexpr const char* kChangeCancelled = "您选择了‘取消’，因此密码及数据库加密状态未作改动！";
constexpr const char* kCheckingOldPassword = "正在核对原密码…";
constexpr const char* kResealingBackups = "正在以新密码保护已有的备份…";
constexpr const char* kReopenFailed =
    "密码正确，但数据库未能重新打开。为保护数据，程序将退出，请重新启动本程序。";

// Key derivation and re-sealing a large diary take a moment: show the wait cursor meanwhile (and
// the progress window once it takes longer than half a second).
class BusyCursor {
  public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

PasswordFlows::PasswordFlows(QWidget& window, SkinBand& skin, DeskServices& services)
    : window_(window),
      skin_(skin),
      services_(services),
      progress_(&window, services.progressSeconds) {}

StoreResult PasswordFlows::resealShowingProgress(const std::string& password, const char* text) {
    BusyCursor busy;
    progress_.setOwner(&window_);
    ProgressTask task(&progress_, text, services_.db.record_count());
    // The new key is derived on a worker first, with the window showing past half a second.
    DerivationWaitScope derivingOnWorker(services_.db.facility(), [&] { task.advance(0); });
    return services_.db.facility().set_password(password,
                                                [&](int done, int) { task.advance(done); });
}

void PasswordFlows::show_protection_icon() {
    skin_.showProtection(services_.encryptedAtStart);
}

void PasswordFlows::encrypt_database() {
    Dialogs& dialogs = services_.dialogs;
    const std::optional<std::string> typed = dialogs.input("请输入新密码：", "加密步骤一");
    if (!typed) {
        dialogs.message(kEncryptCancelled, kAttention);
        return;
    }
    backupBeforeChange();
    const StoreResult set = resealShowingProgress(*typed, "正在加密数据库…");
    if (!set) {
        dialogs.message("数据库加密失败！", kAttention);
        skin_.showProtection(false);
        return;
    }
    if (typed->empty()) {
        dialogs.message("密码为空，因此数据库不会被加密！", kAttention);
        return;
    }
    (void)rememberProtection(services_.programDir, true);  // only a later warning depends on it
    dialogs.message("数据库加密成功", "加密完成");
    skin_.showProtection(true);
    resealBackups(std::string(), *typed);
}

void PasswordFlows::change_password() {
    Dialogs& dialogs = services_.dialogs;
    const std::optional<std::string> old = dialogs.input("请输入原密码：", "设置密码步骤一");
    if (!old) {
        dialogs.message(kChangeCancelled, kAttention);
        return;
    }
    // The old password is tested before anything is closed, so a wrong entry leaves the diary
    // open and current.
    bool reopened = false;
    {
        BusyCursor busy;
        // Both keys (the test and the reopening) are derived on a worker, with the progress
        // window past half a second: the cost stored with the diary may be high.
        progress_.setOwner(&window_);
        ProgressTask task(&progress_, kCheckingOldPassword, 0);
        DerivationWaitScope derivingOnWorker(services_.db.facility(), [&] { task.advance(0); });
        if (services_.db.facility().check_password(kMemoDatabaseName, *old)) {
            services_.db.facility().close(kMemoDatabaseName);
            reopened = services_.db.db_open(*old);
            if (!reopened) {
                task.end();
                dialogs.message(kReopenFailed, kAttention);
                services_.db.close_all();
                services_.exit.end(0);
                return;
            }
        }
    }
    if (!reopened) {
        dialogs.message("原密码输入错误，请检查后重新设置", kAttention);
        skin_.showProtection(true);
        return;
    }
    const std::optional<std::string> fresh =
        dialogs.input("请输入新密码，取消加密请留空：", "设置密码步骤二");
    if (!fresh) {
        dialogs.message(kChangeCancelled, kAttention);
        return;
    }
    backupBeforeChange();
    const StoreResult set = resealShowingProgress(
        *fresh, fresh->empty() ? "正在取消数据库加密…" : "正在更改数据库密码…");
    if (!set) {
        dialogs.message("密码设置失败", kAttention);
        skin_.showProtection(true);
        return;
    }
    (void)rememberProtection(services_.programDir, !fresh->empty());
    if (fresh->empty()) {
        dialogs.message("新密码为空，将取消数据库加密！", kAttention);
        skin_.showProtection(false);
        return;
    }
    dialogs.message("密码设置成功！", "设置密码完成");
    skin_.showProtection(true);
    resealBackups(*old, *fresh);
}

void PasswordFlows::backupBeforeChange() {
    // A failure is reported in the status label; the password change itself goes on.
    if (services_.backups)
        (void)services_.backups->backupNow();
}

void PasswordFlows::resealBackups(const std::string& oldPassword, const std::string& newPassword) {
    if (!services_.backups)
        return;
    services_.backups->waitIdle();
    ResealOutcome outcome;
    {
        BusyCursor busy;
        // Two keys per backup, each derived on a worker with the progress window past half a
        // second: a backup protected at a high cost must not freeze the desk unseen.
        progress_.setOwner(&window_);
        ProgressTask task(&progress_, kResealingBackups, 0);
        outcome = ledgerleaf::resealBackups(services_.backups->root(), oldPassword, newPassword,
                                            services_.db.facility().newProtectionParams(), {},
                                            [&] { task.advance(0); });
    }
    if (outcome.kept + outcome.removed == 0)
        return;
    // Told in the save status label, so the flow's own boxes stay as they are.
    std::string text = "已有的备份已改用新密码保护，保留了 " + std::to_string(outcome.kept) + " 个";
    if (outcome.removed)
        text += "，删除了 " + std::to_string(outcome.removed) + " 个无法改用新密码的备份";
    services_.backups->showNote(text + "。");
}

}  // namespace ledgerleaf
