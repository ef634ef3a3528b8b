/*
 * While the two diary files are sound but do not match, shows the same choice again and again.
 * Each round inspects the pair anew and looks again for the newest backup that checks whole. The
 * buttons are Retry, then opening that backup (only when one exists), then Quit. Retry and any
 * failed or cancelled restore go round again. A successful restore ends the loop at its next
 * check, and Quit closes the databases and ends the program.
 */
#include "app/different_moments_prompt.h"

#include <string>
#include <vector>

#include "app/app_services.h"
#include "core/date_time.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/program_exit.h"
#include "store/backup_restore.h"
#include "store/memo_database.h"

namespace ledgerleaf {

namespace {

constexpr const char* kTitle = "日记文件来自不同的时刻";
constexpr const char* kTold =
    "日记的两个文件（ledgerleaf.edb 和 ledgerleaf.edt）来自不同的时刻，"
    "可能是同步还没有完成（同步盘或网盘只传来了其中一个文件）。\r\n"
    "两个文件都没有损坏，也没有被改动。";
constexpr const char* kTryAgain = "重试(&R)";
constexpr const char* kQuit = "退出(&Q)";
constexpr const char* kAsideWord = "不同时刻";
constexpr const char* kBackupPassword = "此备份有密码保护，请输入它的密码：";
constexpr const char* kBackupPasswordTitle = "打开备份";

std::string backupButton(const BackupEntry& backup) {
    return "打开最近的完整备份（" + dateText(backup.stamp.day) + "）(&B)";
}

}  // namespace

bool settleFilesOfDifferentMoments(const AppServices& services) {
    const auto tableFile = services.programDir / (std::string(kMemoDatabaseName) + ".edb");
    // The condition is checked again after every round, so a sync that finished, or a backup just
    // put in place, lets the start go on.
    while (inspectPair(tableFile) == PairCondition::Unmatched) {
        const std::optional<RestoreCandidate> candidate = newestSoundBackup(
            backupRootOf(services.programDir), services.clock.today(), std::nullopt);
        const std::optional<BackupEntry> backup =
            candidate ? std::optional<BackupEntry>(candidate->backup) : std::nullopt;
        std::string text = kTold;
        std::vector<std::string> buttons = {kTryAgain};
        if (backup) {
            text += "\r\n\r\n请等同步完成后选择“重试”；也可以打开最近的完整备份（" +
                    dateText(backup->stamp.day) +
                    "），这两个文件会改名保留在程序文件夹中；或者退出，不做任何改动。";
            buttons.push_back(backupButton(*backup));
        } else {
            text +=
                "\r\n\r\n请等同步完成后选择“重试”，或者退出，不做任何改动。"
                "（备份文件夹中没有完整的备份。）";
        }
        buttons.push_back(kQuit);
        // The buttons run [Retry, backup, Quit] when a backup exists and [Retry, Quit] otherwise.
        // Index 0 is always Retry; for example, with three buttons, 2 is Quit and 1 is the backup.
        const std::size_t chosen = services.dialogs.choose(text, kTitle, buttons);
        if (chosen == 0)
            continue;  // looked at anew
        // The last button is always Quit, whichever list was built.
        if (chosen + 1 == buttons.size()) {
            services.db.close_all();
            services.exit.end(0);
            return false;
        }
        // A protected backup is checked whole with its password before it is put in place.
        std::optional<std::string> password;
        // A candidate exists here: only Retry and Quit are left when none was found, and both are
        // handled above.
        if (candidate->check.isProtected) {
            password = services.dialogs.input(kBackupPassword, kBackupPasswordTitle);
            if (!password)
                continue;
        }
        const StoreResult restored =
            restoreBackup(*backup, tableFile, services.clock.now(), kAsideWord, password);
        // A failed restore is reported and the choice is offered again, with the files as they
        // were.
        if (!restored) {
            services.dialogs.message("打开备份失败：" + restored.error, kAttention);
            continue;
        }
        // After this report the loop looks at the pair again; the restored backup normally makes
        // it match.
        services.dialogs.message("已打开" + dateText(backup->stamp.day) +
                                     "的备份。来自不同时刻的两个文件已改名（加上“." + kAsideWord +
                                     "-日期时间”）保留在程序文件夹中。",
                                 kAttention);
    }
    return true;
}

}  // namespace ledgerleaf
