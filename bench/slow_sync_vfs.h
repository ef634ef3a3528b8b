#pragma once

#include <chrono>

namespace ledgerleaf::bench {

// A SQLite VFS over the default one that makes every sync take a set time longer, as on a
// hard disk or a USB stick, and counts the syncs. SQLite's POSIX layer also syncs the folder
// at the first sync of a journal it opened (once per transaction); that folder sync is inside
// the journal's sync call here, so it is counted and delayed as a sync of its own.
// Installed as the default VFS; benchmark code only, the settings are process-wide.
class SlowSyncVfs {
  public:
    static void install();
    static void setDelay(std::chrono::milliseconds delay);
    // Counting since the last reset.
    static void reset();
    // Syncs of file content and of folders.
    static int syncs();
    // Syncs of the companion file (".edt"): one per commit that changed it.
    static int companionSyncs();
};

}  // namespace ledgerleaf::bench
