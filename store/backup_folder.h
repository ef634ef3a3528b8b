#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ledgerleaf {

// The backups of the diary live in the folder "备份" beside the program, one folder per backup
// named after its day and the computer that wrote it: "2026-12-11 PC-A" for that computer's
// first backup of a day, "2026-12-11_2 PC-A", "_3", ... for further ones the same day (taken
// before a risky operation). Two computers sharing the folder through a sync service so never
// write into, skip for or rotate away each other's backups. Folders of earlier versions carry
// the day alone ("2026-12-11", "2026-12-11_2"); they are still read, as backups of no known
// computer. Each holds the pair ledgerleaf.edb + ledgerleaf.edt as they were at one moment. A
// folder that is still being written carries the ending ".partial" and never counts.
inline constexpr const char* kBackupFolderName = "备份";
inline constexpr const char* kPartialEnding = ".partial";

// One backup's place in time: its day (a date-time value at 00:00), its number within the day
// (1 for the first) and the computer that wrote it (empty for a folder of an earlier version).
struct BackupStamp {
    double day = 0;
    int sequence = 1;
    std::string computer;
    bool operator==(const BackupStamp&) const = default;
    // Newer first: a later day, or a later backup of the same day.
    bool newerThan(const BackupStamp& other) const {
        return day != other.day ? day > other.day : sequence > other.sequence;
    }
};

// A computer's name as it may stand in a folder name: characters no file name may hold, control
// characters and spaces become "-", dots and dashes at the ends are dropped, at most 40 bytes
// (never cutting a character); "本机" when nothing is left of a name. The empty text (no known
// computer) stays empty.
std::string computerNameForFolder(std::string_view name);

// "2026-12-11 PC-A" or "2026-12-11_2 PC-A" (the computer's name made fit for a folder name);
// without a computer, the earlier form "2026-12-11" / "2026-12-11_2".
std::string backupFolderName(const BackupStamp& stamp);
// The stamp a folder name stands for; nothing for any other name (".partial" folders included).
std::optional<BackupStamp> parseBackupFolderName(std::string_view name);

struct BackupEntry {
    BackupStamp stamp;
    std::filesystem::path folder;
    std::uintmax_t bytes = 0;  // both files together
};

// Every folder under `backupRoot` with a backup's name that holds both files of the pair
// `baseName` + ".edb"/".edt", newest first, whatever they hold. A missing root gives none.
std::vector<BackupEntry> listBackupFolders(const std::filesystem::path& backupRoot,
                                           const std::string& baseName = "ledgerleaf");

// The backups this program may count and offer: of listBackupFolders, those filed under a day
// not after `today` whose two files are plain files written whole by the database (not links,
// not sparse, not larger than a diary can be, each as long as its own header says). A planted
// or half-synced folder is so never counted by the rotation, never rotated away, and never
// offered for a restore. Newest first.
std::vector<BackupEntry> listBackups(const std::filesystem::path& backupRoot, double today,
                                     const std::string& baseName = "ledgerleaf");

// Whether the file is a whole database file as this program's backups hold them (see
// listBackups).
bool looksLikeWholeDatabaseFile(const std::filesystem::path& file);

// The backup folder beside the program.
inline std::filesystem::path backupRootOf(const std::filesystem::path& programDir) {
    return programDir / std::filesystem::path(u8"备份");
}

}  // namespace ledgerleaf
