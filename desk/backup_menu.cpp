/*
 * Runs the desk's backup menu and its two actions: opening the backup folder, and restoring a
 * chosen backup in place of the diary. showMenu only emits signals, so the owner decides which
 * method each item runs. restore follows a fixed order: list the backups that check whole, read a
 * number, confirm, test the password, check again with it, back up the current diary, close the
 * database, replace the pair, reopen the diary and reload the desk. Every refusal before the
 * replace leaves the diary untouched.
 */
#include "desk/backup_menu.h"

#include <cstdio>

#include "core/date_time.h"
#include "core/utf8_path.h"
#include "desk/desk_services.h"
#include "desk/diary_backups.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/program_exit.h"
#include "platform/widgets/folder_opener.h"
#include "store/backup_folder.h"
#include "store/backup_restore.h"
#include "store/backup_summary.h"
#include "store/memo_database.h"
#include "store/record_facility.h"

namespace ledgerleaf {

namespace {

constexpr const char* kRestoreTitle = "从备份恢复";
constexpr const char* kNothingChanged = "日记未作改动。";
constexpr const char* kEndsNow = "为保护数据，程序将退出，请重新启动本程序。";

// Below 1 MiB the size shows as whole KB (512000 bytes gives 500 KB). From 1 MiB up it shows as MB
// with one decimal (1572864 gives 1.5 MB).
std::string sizeText(std::uintmax_t bytes) {
    char text[32];
    if (bytes < 1024 * 1024)
        std::snprintf(text, sizeof text, "%.0f KB", static_cast<double>(bytes) / 1024.0);
    else
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

// "2026-12-11" for a day's first backup, "2026-12-11（第 2 个）" for a further one.
std::string backupName(const BackupEntry& backup) {
    std::string name = dateText(backup.stamp.day);
    if (backup.stamp.sequence > 1)
        name += "（第 " + std::to_string(backup.stamp.sequence) + " 个）";
    if (!backup.stamp.computer.empty())
        name += " " + backup.stamp.computer;
    return name;
}

// For example "3. 2026-12-11    有备忘 12 天    500 KB". When memoDaysInBackup gives no count, the
// line shows 有密码保护 instead.
std::string listLine(int number, const BackupEntry& backup) {
    const std::optional<int> days = memoDaysInBackup(backup);
    return std::to_string(number) + ". " + backupName(backup) + "    " +
           (days ? "有备忘 " + std::to_string(*days) + " 天" : std::string("有密码保护")) + "    " +
           sizeText(backup.bytes);
}

// Trims the typed text and accepts only a whole number from 1 to count. " 2 " gives 2; "0", "2.5"
// or a number above count gives none.
std::optional<int> parseNumber(const std::string& typed, int count) {
    const QString text = QString::fromStdString(typed).trimmed();
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < 1 || n > count)
        return std::nullopt;
    return n;
}

}  // namespace

BackupMenu::BackupMenu(QWidget& window, DeskServices& services, std::function<void()> reloadDesk)
    : QObject(&window), window_(window), services_(services), reloadDesk_(std::move(reloadDesk)) {}

void BackupMenu::showMenu(QPoint globalPos) {
    // A second right-click closes the open menu first. The QPointer becomes null once a closed
    // menu has deleted itself through WA_DeleteOnClose.
    if (menu_)
        menu_->close();
    auto* menu = new QMenu(&window_);
    menu->setObjectName(QStringLiteral("备份菜单"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QStringLiteral("打开备份文件夹"), this, [this] { emit openFolderChosen(); });
    menu->addAction(QStringLiteral("从备份恢复…"), this, [this] { emit restoreChosen(); });
    menu->addAction(QStringLiteral("合并另一份日记…"), this, [this] { emit mergeChosen(); });
    menu_ = menu;
    menu->popup(globalPos);
}

void BackupMenu::openFolder() {
    const auto root = backupRootOf(services_.programDir);
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) {
        services_.dialogs.message("还没有备份：备份文件夹“备份”尚未建立。", kAttention);
        return;
    }
    // A folder-opening function set in the services is used instead of the file manager.
    const bool opened =
        services_.openFolder ? services_.openFolder(root) : openFolderInFileManager(root);
    if (!opened)
        services_.dialogs.message("无法打开备份文件夹“" + utf8FromPath(root) + "”。", kAttention);
}

void BackupMenu::restore() {
    Dialogs& dialogs = services_.dialogs;
    // Waits until the backup service is idle before the backup folder is read.
    if (services_.backups)
        services_.backups->waitIdle();
    // Only backups that check whole are offered (a protected one as far as it can be checked
    // before its password is typed).
    std::vector<BackupEntry> backups;
    for (const BackupEntry& entry :
         listBackups(backupRootOf(services_.programDir), services_.clock.today())) {
        // Without a password, a protected pair reports NeedsPassword; it is still listed and is
        // checked fully once its password is known.
        const PairCheck check = checkPairWhole(entry.folder / "ledgerleaf.edb", std::nullopt);
        if (check.sound() || check.kind == PairCheck::Kind::NeedsPassword)
            backups.push_back(entry);
    }
    if (backups.empty()) {
        dialogs.message("备份文件夹“备份”中还没有备份。", kAttention);
        return;
    }
    std::string prompt = "请输入要恢复的备份的序号：\n";
    for (std::size_t i = 0; i < backups.size(); ++i)
        prompt += "\n" + listLine(static_cast<int>(i) + 1, backups[i]);
    const std::optional<std::string> typed = dialogs.input(prompt, kRestoreTitle);
    if (!typed)
        return;
    const std::optional<int> number = parseNumber(*typed, static_cast<int>(backups.size()));
    if (!number) {
        dialogs.message("没有序号为“" + *typed + "”的备份。" + kNothingChanged, kAttention);
        return;
    }
    // The list is numbered from 1, so typing 2 picks backups[1].
    const BackupEntry& chosen = backups[static_cast<std::size_t>(*number - 1)];
    const std::string name = backupName(chosen);
    if (dialogs.message("将用" + name + "的备份替换当前的日记（当前的日记会先备份）。是否继续？",
                        kAttention, MessageButtons::YesNo) != MessageAnswer::Yes)
        return;

    // The backup's password is asked and tested before anything changes.
    RecordFacility& facility = services_.db.facility();
    const std::string backupFile = utf8FromPath(chosen.folder / "ledgerleaf.edb");
    std::optional<std::string> password;
    if (facility.is_encrypted(backupFile)) {
        const std::optional<std::string> typedPassword =
            dialogs.input("此备份有密码保护，请输入它的密码：", kRestoreTitle);
        if (!typedPassword) {
            dialogs.message(std::string("您选择了‘取消’，") + kNothingChanged, kAttention);
            return;
        }
        if (!facility.check_password(backupFile, *typedPassword)) {
            dialogs.message(std::string("备份的密码错误，") + kNothingChanged, kAttention);
            return;
        }
        password = *typedPassword;
    }
    // Checked whole once more, now with its password, before anything changes.
    if (const PairCheck check = checkPairWhole(chosen.folder / "ledgerleaf.edb", password);
        !check.sound()) {
        dialogs.message(
            std::string("这个备份无法使用（") + backupCheckText(check) + "），" + kNothingChanged,
            kAttention);
        return;
    }

    // Nothing is replaced without a backup of what is there now.
    if (services_.backups) {
        const BackupResult current = services_.backups->backupNow();
        // A failed backup stops the restore before the diary is closed.
        if (!current) {
            dialogs.message("当前日记的备份失败（" + current.error + "），" + kNothingChanged,
                            kAttention);
            return;
        }
    }

    // The diary's database is closed before restoreBackup replaces its files.
    facility.close(kMemoDatabaseName);
    const StoreResult restored = restoreBackup(chosen, services_.programDir / "ledgerleaf.edb",
                                               services_.clock.now(), "替换前", password);
    if (!restored) {
        // The diary that was there is back in place; a protected one needs its password, which
        // the desk does not keep, so the program starts over rather than run on a closed diary.
        if (!services_.db.open()) {
            dialogs.message("从备份恢复失败：" + restored.error + "。" + kNothingChanged + kEndsNow,
                            kAttention);
            // close_all runs before the exit so that no database is left open as the program ends.
            services_.db.close_all();
            services_.exit.end(0);
            return;
        }
        dialogs.message("从备份恢复失败：" + restored.error + "。" + kNothingChanged, kAttention);
        return;
    }
    // The restored diary opens with the backup's password, or with none when the backup is
    // unprotected.
    const StoreResult opened = services_.db.open(password);
    if (!opened) {
        dialogs.message("已从备份恢复，但日记未能打开（" + opened.error + "）。" + kEndsNow,
                        kAttention);
        services_.db.close_all();
        services_.exit.end(0);
        return;
    }
    // Records whether the diary now in place is protected. This follows the restored backup, not
    // the diary it replaced.
    services_.encryptedAtStart = password.has_value();
    // The desk reloads only after the new diary is open.
    reloadDesk_();
    dialogs.message(
        "已从" + name + "的备份恢复日记。原来的日记已先备份，并改名保留在程序文件夹中。",
        kAttention);
}

}  // namespace ledgerleaf
