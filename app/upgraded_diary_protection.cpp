/*
 * Asks whether to protect the freshly upgraded diary with its old password. On Yes, it opens the
 * database, backs it up, then sets the password under a wait cursor and a progress window that
 * counts records. Every connection is closed before the outcome is shown, whichever way it went.
 */
#include "app/upgraded_diary_protection.h"

#include <QApplication>

#include "app/app_services.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/widgets/progress_window.h"
#include "store/backup_folder.h"
#include "store/backup_writer.h"
#include "store/memo_database.h"
#include "store/record_facility.h"

namespace ledgerleaf {

namespace {

constexpr const char* kQuestion =
    "原来的V2版数据库设有密码，升级后的新数据库还没有加密，日记现在以明文保存。\r\n"
    "是否用原来的密码保护新数据库？";
constexpr const char* kStaysPlain =
    "新数据库没有加密。以后可以双击桌面上打开的锁形图标为日记设置密码。";
constexpr const char* kEncrypted = "数据库加密成功";
constexpr const char* kEncryptFailed = "数据库加密失败！";

// Restores the cursor when its scope ends, including on an early return or an exception.
class BusyCursor {
  public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

void offerProtectionOfUpgradedDiary(const AppServices& services, QWidget* owner,
                                    const std::string& password) {
    Dialogs& dialogs = services.dialogs;
    if (dialogs.message(kQuestion, kAttention, MessageButtons::YesNo) != MessageAnswer::Yes) {
        dialogs.message(kStaysPlain, kAttention);
        return;
    }
    // `set` carries the open's result, then the password change's; a failed open skips both and is
    // reported as failure.
    StoreResult set = services.db.open();
    if (set) {
        // As before every change of the password: a backup of the diary as it is.
        const BackupResult backup =
            writeBackup({services.programDir / (std::string(kMemoDatabaseName) + ".edb"),
                         backupRootOf(services.programDir), services.clock.now()});
        // A failed backup only warns; encryption still goes ahead.
        if (!backup)
            dialogs.message("备份新数据库失败（" + backup.error + "），仍将为它加密。", kAttention);
        // Scoped to this block, so the cursor and progress window are gone before the database
        // closes.
        BusyCursor busy;
        ProgressWindow progress(owner);
        ProgressTask task(&progress, "正在加密数据库…", services.db.record_count());
        // The progress total is the record count, so `done` counts records; the callback's second
        // argument is ignored.
        set = services.facility.set_password(password, [&](int done, int) { task.advance(done); });
    }
    services.db.close_all();
    if (set)
        dialogs.message(kEncrypted, "加密完成");
    else
        dialogs.message(kEncryptFailed, kAttention);
}

}  // namespace ledgerleaf
