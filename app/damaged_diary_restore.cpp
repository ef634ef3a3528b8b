#include "app/damaged_diary_restore.h"

#include "app/app_services.h"
#include "core/date_time.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "store/backup_restore.h"

namespace ledgerleaf {

void offerRestoreOfDamagedDiary(const AppServices& services) {
    const auto tableFile = services.programDir / "ledgerleaf.edb";
    if (inspectPair(tableFile) != PairCondition::Damaged)
        return;
    const auto root = backupRootOf(services.programDir);
    if (listBackups(root).empty())
        return;
    const auto backup = newestReadableBackup(root);
    if (!backup) {
        services.dialogs.message(
            "日记数据库文件已损坏，无法打开；备份文件夹“备份”中也没有可以打开的备份。", kAttention);
        return;
    }
    const std::string question = "日记数据库文件已损坏，无法打开。是否从最近的备份（" +
                                 dateText(backup->stamp.day) + "）恢复？";
    if (services.dialogs.message(question, kAttention, MessageButtons::YesNo) != MessageAnswer::Yes)
        return;
    const StoreResult restored = restoreBackup(*backup, tableFile, services.clock.now());
    if (!restored) {
        services.dialogs.message("从备份恢复失败：" + restored.error, kAttention);
        return;
    }
    services.dialogs.message("已从" + dateText(backup->stamp.day) +
                                 "的备份恢复日记。损坏的文件已改名保留在程序文件夹中。",
                             kAttention);
}

}  // namespace ledgerleaf
