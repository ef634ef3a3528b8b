/*
 * Runs the desk's small commands against the shared services. These are the modal help window, a
 * calculator launch whose starter can be replaced, and the guarded clear of the whole database.
 * The clear asks first, waits for a backup when a backup service is set, and refreshes the month
 * list afterwards.
 */
#include "desk/small_tools.h"

#include <QApplication>

#include "desk/desk_services.h"
#include "desk/diary_backups.h"
#include "desk/help_window.h"
#include "desk/month_list.h"
#include "platform/dialogs.h"
#include "platform/launcher.h"
#include "store/memo_database.h"

namespace ledgerleaf {

SmallTools::SmallTools(QWidget& window, DeskServices& services, MonthList& monthList)
    : window_(window), services_(services), monthList_(monthList) {}

void SmallTools::openHelp() {
    HelpWindow help(services_.programDir, &window_);
    help.exec();
}

void SmallTools::startCalculator() {
    // A starter set in the services takes the place of the platform launcher; a false result from
    // either one shows the message.
    const bool started =
        services_.startCalculator ? services_.startCalculator() : ledgerleaf::startCalculator();
    if (!started)
        services_.dialogs.message("没有找到可以启动的计算器程序。", kAttention);
}

void SmallTools::clearDatabase() {
    if (services_.dialogs.message("是否需要清空数据库？", "隐藏功能，慎用！",
                                  MessageButtons::YesNo) != MessageAnswer::Yes)
        return;
    // The clear cannot be undone, so it waits for a backup of what it empties.
    if (services_.backups) {
        // The wait cursor covers only the backup and is restored before any message box can
        // appear.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const BackupResult backup = services_.backups->backupNow();
        QApplication::restoreOverrideCursor();
        if (!backup) {
            services_.dialogs.message(
                "清空前的备份没有成功（" + backup.error + "），为安全起见，数据库没有被清空。",
                "注意！");
            return;
        }
    }
    if (!services_.db.clear_all()) {
        services_.dialogs.message("清空数据库失败，数据库中的记录都还在。", kAttention);
        monthList_.refresh_month_list();
        return;
    }
    monthList_.refresh_month_list();
    services_.dialogs.message("数据库现已被清空！", kAttention);
}

}  // namespace ledgerleaf
