#pragma once

#include <filesystem>
#include <vector>

#include "store/store_result.h"

namespace ledgerleaf {

// A change across both files of a pair commits through a super-journal: SQLite writes
// "NAME.edb-mj…" listing both journals, and each journal ends with the super-journal's name.
// Both names are full paths. When a crash leaves such a change half done and the folder then
// moves (a USB stick under another drive letter, a renamed folder, a second PC), SQLite looks
// for the super-journal at the old path, does not find it, takes the change for committed and
// drops the journals: the pair opens torn.
//
// Run before SQLite opens the pair, this settles each journal of the pair whose super-journal
// is named by another path, by what the diary's own folder holds:
// - the super-journal lies in the folder (the change was not committed): the name is cut from
//   the journal, so that SQLite plays the journal back on its own, wherever the folder is;
// - it does not (it is deleted as the change commits): the journal is emptied, as SQLite would
//   have done where the change was made.
// Either way both files end up before or after the change. A journal that names the
// super-journal where it lies, has none, or belongs to a file another connection is writing
// (it holds the file's write lock) is left to SQLite.
struct SettledJournals {
    // Super-journals in the folder that journals no longer name; they are litter once the
    // journals have been played back (see removeSettledSuperJournals).
    std::vector<std::filesystem::path> unnamed;
};
[[nodiscard]] StoreResult settleMovedJournals(const std::filesystem::path& tableFile,
                                              SettledJournals& settled);
// Deletes the settled super-journals once no journal of the pair holds a change any more.
void removeSettledSuperJournals(const std::filesystem::path& tableFile,
                                const SettledJournals& settled);

}  // namespace ledgerleaf
