#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ledgerleaf {

// The backups of the diary live in the folder "备份" beside the program, one folder per backup
// named after its day: "2026-12-11" for the first backup of a day, "2026-12-11_2", "_3", ...
// for further ones the same day (taken before a risky operation). Each holds the pair
// ledgerleaf.edb + ledgerleaf.edt as they were at one moment. A folder that is still being
// written carries the ending ".partial" and never counts as a backup.
inline constexpr const char* kBackupFolderName = "备份";
inline constexpr const char* kPartialEnding = ".partial";

// One backup's place in time: its day (a date-time value at 00:00) and its number within the
// day (1 for the first).
struct BackupStamp {
    double day = 0;
    int sequence = 1;
    bool operator==(const BackupStamp&) const = default;
    // Newer first: a later day, or a later backup of the same day.
    bool newerThan(const BackupStamp& other) const {
        return day != other.day ? day > other.day : sequence > other.sequence;
    }
};

// "2026-12-11" or "2026-12-11_2".
std::string backupFolderName(const BackupStamp& stamp);
// The stamp a folder name stands for; nothing for any other name (".partial" folders included).
std::optional<BackupStamp> parseBackupFolderName(std::string_view name);

struct BackupEntry {
    BackupStamp stamp;
    std::filesystem::path folder;
    std::uintmax_t bytes = 0;  // both files together
};

// The complete backups under `backupRoot` (folders with a valid name holding both files of
// the pair `baseName` + ".edb"/".edt"), newest first. A missing root gives none.
std::vector<BackupEntry> listBackups(const std::filesystem::path& backupRoot,
                                     const std::string& baseName = "ledgerleaf");

// The backup folder beside the program.
inline std::filesystem::path backupRootOf(const std::filesystem::path& programDir) {
    return programDir / std::filesystem::path(u8"备份");
}

}  // namespace ledgerleaf
