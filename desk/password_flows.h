#pragma once

#include <string>

#include "platform/widgets/progress_window.h"
#include "store/store_result.h"

class QWidget;

namespace ledgerleaf {

class SkinBand;
struct DeskServices;

// The padlock pictures: which one shows, and the two flows behind them — protecting an
// unprotected diary (open padlock) and changing or removing the password (closed padlock).
// The typed passwords live only while a flow runs. Re-sealing a large diary shows its progress
// in a modal window once it takes longer than half a second.
class PasswordFlows {
  public:
    PasswordFlows(QWidget& window, SkinBand& skin, DeskServices& services);

    // At desk set-up: the closed padlock when the diary was protected at start, else the open one.
    void show_protection_icon();
    // Double-click on the open padlock.
    void encrypt_database();
    // Double-click on the closed padlock.
    void change_password();

  private:
    // Sets (or, with the empty text, removes) the diary's password, showing the progress.
    StoreResult resealShowingProgress(const std::string& password, const char* text);
    // A backup of the diary right before its password is set, changed or removed.
    void backupBeforeChange();
    // After a password was set or changed: the backups follow it (or go), and the user is told.
    void resealBackups(const std::string& oldPassword, const std::string& newPassword);

    QWidget& window_;
    SkinBand& skin_;
    DeskServices& services_;
    ProgressWindow progress_;
};

}  // namespace ledgerleaf
