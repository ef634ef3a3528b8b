#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ledgerleaf {

// Copies of the diary that sync services leave beside it when both computers changed it: they
// keep both versions by renaming one ("ledgerleaf (PC-B's conflicted copy 2026-12-13).edb",
// "ledgerleaf-PCB.edb", "ledgerleaf.sync-conflict-20261213-101500-ABCDEFG.edb", ...). Often
// only one of the two files gets such a copy; it is then read with the diary's other file.

// Which sync service's naming a file name's middle part (between "ledgerleaf" and the
// extension) follows; the empty text for none of the known ones.
struct CopyNaming {
    std::string service;  // "Dropbox", "OneDrive", "坚果云", "Syncthing", "Nextcloud", ...
    std::string when;     // the time the name carries ("2026-12-13 10:15"), when it carries one
};
CopyNaming copyNamingOf(std::string_view middle);

struct ConflictedCopy {
    std::filesystem::path tableFile;      // the copy's .edb (or the diary's, when only the
    std::filesystem::path companionFile;  // .edt was copied), and its .edt likewise
    CopyNaming naming;
    bool complete = true;  // false: its two files do not belong together; never merged
};

// Looks beside the diary `tableFile` ("ledgerleaf.edb") for copies of it: every
// "ledgerleaf*.edb" / "ledgerleaf*.edt" other than the diary's own files (letter case ignored),
// paired by name with its other file or, where that is missing, with the diary's, and kept when
// its pair identity is the diary's. Reads only the names of the folder and, for each candidate,
// the meta tables of its files. A folder without candidates costs one listing.
std::vector<ConflictedCopy> findConflictedCopies(const std::filesystem::path& tableFile);

// Whether a table file and a companion file belong together as one pair: both of this
// program's format, the companion naming the table's pair identity and version, and (for a
// pair that carries them) both files of the same generation, that is committed together.
bool pairFilesBelongTogether(const std::filesystem::path& tableFile,
                             const std::filesystem::path& companionFile);

}  // namespace ledgerleaf
