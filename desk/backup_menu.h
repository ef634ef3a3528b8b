#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <functional>

namespace ledgerleaf {

struct DeskServices;

// The desk skin's right-click menu: "打开备份文件夹" shows the backup folder in the file
// manager, "从备份恢复…" puts a chosen backup in place of the diary. The restore lists the
// backups, asks for confirmation (and the backup's password when it is protected), backs up
// the current diary, replaces the pair (keeping the replaced one aside), reopens the diary and
// reloads the desk through `reloadDesk`. The caller writes a waiting memo change first.
class BackupMenu : public QObject {
    Q_OBJECT
  public:
    BackupMenu(QWidget& window, DeskServices& services, std::function<void()> reloadDesk);

    // A right-click on the skin: shows the menu at that place.
    void showMenu(QPoint globalPos);
    void openFolder();
    void restore();

    QMenu* menu() const { return menu_; }

  signals:
    void openFolderChosen();
    void restoreChosen();
    // "合并另一份日记…" (see CopyMerge).
    void mergeChosen();

  private:
    QWidget& window_;
    DeskServices& services_;
    std::function<void()> reloadDesk_;
    QPointer<QMenu> menu_;
};

}  // namespace ledgerleaf
