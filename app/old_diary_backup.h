#pragma once

namespace ledgerleaf {

struct AppServices;

// Before the version-2 diary (memo.edb/.edt) may be converted: a backup of it in "备份"
// (as memo.edb/.edt), so that nothing the conversion does can cost the old diary. Only when
// there is no memo database yet and the old pair is there; a failure does not stop the start
// (the conversion keeps the old pair under its .v2.bak names as well).
void backupOldDiaryBeforeUpgrade(const AppServices& services);

}  // namespace ledgerleaf
