#pragma once

#include <optional>
#include <string>

namespace ledgerleaf {

struct AppServices;

// At start, before the diary is opened: when the pair cannot be read and a backup exists,
// asks whether to restore the newest backup that checks whole. A protected backup is checked
// with its password, asked after Yes. Yes keeps the damaged pair aside under a dated name and
// puts the backup in its place; No, or no usable backup (which is then said), leaves everything
// as it is, and the start goes on as it would have. Returns the password when a protected
// backup was put in place with it (the start opens the diary with it instead of asking again).
[[nodiscard]] std::optional<std::string> offerRestoreOfDamagedDiary(const AppServices& services);

// After the password of a protected diary was typed and the diary still did not open (damaged
// behind its password): when a backup checks whole with that password, asks whether to restore
// it. True when it was put in place (the caller opens the diary with the password); false when
// there is none, the user said No or the restore failed (all said here except the first two).
[[nodiscard]] bool offerRestoreBehindPassword(const AppServices& services,
                                              const std::string& password);

}  // namespace ledgerleaf
