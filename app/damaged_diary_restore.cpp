/*
 * Offers, at start, to replace a diary pair that cannot be read with the newest backup that checks
 * whole. Finding, checking and restoring the backup are done by the backup functions; every
 * question and report goes through the dialogs. Both entry points use the same question and the
 * same restore step, so the wording and the dated aside name are the same whether the damage was
 * found before the password or behind it.
 */
#include "app/damaged_diary_restore.h"

#include "app/app_services.h"
#include "core/date_time.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "store/backup_restore.h"

namespace ledgerleaf {

namespace {

constexpr const char* kNoSoundBackup =
    "日记数据库文件已损坏，无法打开；备份文件夹“备份”中也没有可以打开的备份。";

std::string question(const BackupEntry& backup) {
    return "日记数据库文件已损坏，无法打开。是否从最近的备份（" + dateText(backup.stamp.day) +
           "）恢复？";
}

// Restores after Yes; says how it went.
bool restoreAfterYes(const AppServices& services, const BackupEntry& backup,
                     const std::optional<std::string>& password) {
    // The damaged pair is set aside under a name built from the current time and the given label,
    // and the backup takes its place.
    const StoreResult restored = restoreBackup(backup, services.programDir / "ledgerleaf.edb",
                                               services.clock.now(), "损坏", password);
    if (!restored) {
        services.dialogs.message("从备份恢复失败：" + restored.error, kAttention);
        return false;
    }
    services.dialogs.message("已从" + dateText(backup.stamp.day) +
                                 "的备份恢复日记。损坏的文件已改名保留在程序文件夹中。",
                             kAttention);
    return true;
}

}  // namespace

std::optional<std::string> offerRestoreOfDamagedDiary(const AppServices& services) {
    const auto tableFile = services.programDir / "ledgerleaf.edb";
    // Only a damaged pair is handled here; a sound or unmatched pair leaves the start unchanged.
    if (inspectPair(tableFile) != PairCondition::Damaged)
        return std::nullopt;
    const auto root = backupRootOf(services.programDir);
    // With no backup folders at all nothing is said; the no-backup box appears only when folders
    // exist but none of them checks whole.
    if (listBackupFolders(root).empty())
        return std::nullopt;
    // No password is given yet, so a protected backup is judged without it; the isProtected flag
    // then decides whether one is asked.
    const auto candidate = newestSoundBackup(root, services.clock.today(), std::nullopt);
    if (!candidate) {
        services.dialogs.message(kNoSoundBackup, kAttention);
        return std::nullopt;
    }
    if (services.dialogs.message(question(candidate->backup), kAttention, MessageButtons::YesNo) !=
        MessageAnswer::Yes)
        return std::nullopt;
    std::optional<std::string> password;
    if (candidate->check.isProtected) {
        password = services.dialogs.input("此备份有密码保护，请输入它的密码：", "从备份恢复");
        // Cancelling the password box abandons the restore and leaves the damaged pair in place.
        if (!password)
            return std::nullopt;
    }
    if (!restoreAfterYes(services, candidate->backup, password))
        return std::nullopt;
    return password;
}

bool offerRestoreBehindPassword(const AppServices& services, const std::string& password) {
    const auto root = backupRootOf(services.programDir);
    // Here protected backups are checked with the password just typed for the diary.
    const auto candidate = newestSoundBackup(root, services.clock.today(), password);
    if (!candidate)
        return false;
    if (services.dialogs.message(question(candidate->backup), kAttention, MessageButtons::YesNo) !=
        MessageAnswer::Yes)
        return false;
    return restoreAfterYes(services, candidate->backup, password);
}

}  // namespace ledgerleaf
