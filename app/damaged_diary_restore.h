#pragma once

namespace ledgerleaf {

struct AppServices;

// At start, before the diary is opened: when the pair cannot be read and a backup exists,
// asks whether to restore the newest backup that opens. Yes keeps the damaged pair aside
// under a dated name and puts the backup in its place; No, or no usable backup (which is then
// said), leaves everything as it is, and the start goes on as it would have.
void offerRestoreOfDamagedDiary(const AppServices& services);

}  // namespace ledgerleaf
