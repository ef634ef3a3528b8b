#pragma once

namespace ledgerleaf::test {

// A SQLite VFS over the default one that simulates a power cut: from arm() on it remembers,
// for every file, the content that has reached the disk (the content at its last sync, or
// before the first change when it has not been synced since arm()). The power fails at a
// chosen sync (that sync and everything after it fails), or at cutNow(); restoreDisk() then
// puts every file back to what had reached the disk.
//
// A file deleted with its folder synced is gone for good; a file deleted without comes back
// at a cut (its folder entry had not reached the disk). Writes pass through, so the program
// reads what it wrote as it would from the system's cache.
//
// Installed as the default VFS, so the code under test uses it without knowing. Test code
// only: the state is process-wide.
class PowerCutVfs {
  public:
    // Registers the shim as the default VFS (once per process).
    static void install();
    // From now on remember what reaches the disk and count syncs; the power fails at sync
    // number `n` (1-based). 0 counts without failing.
    static void arm(int n);
    // The power fails now.
    static void cutNow();
    // Syncs counted since arm(), the failing one included.
    static int syncs();
    // Whether the power has failed since arm().
    static bool cut();
    // With every connection closed: when the power has failed, puts every file changed since
    // arm() back to what had reached the disk. Ends the simulation either way.
    static void restoreDisk();
};

}  // namespace ledgerleaf::test
