#pragma once

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>

#include "store/backup_folder.h"

namespace ledgerleaf {

struct BackupRequest {
    std::filesystem::path tableFile;      // the diary's .edb; its .edt lies beside it
    std::filesystem::path backupRoot;     // the folder "备份"
    double now = 0;                       // the backup is filed under this day
    std::string baseName = "ledgerleaf";  // file names inside the backup folder
    bool rotate = true;                   // afterwards drop the backups the rotation does not keep
    std::string computer;                 // the computer writing it, named in the folder's name
};

struct [[nodiscard]] BackupResult {
    enum class Kind {
        Written,    // a new backup folder
        Unchanged,  // identical to the newest backup, which stays the only copy
        Failed,
        Cancelled,
    };
    Kind kind = Kind::Failed;
    std::filesystem::path folder;  // the new backup, or the identical one
    std::string error;             // for Failed: what went wrong, fit to show to the user
    explicit operator bool() const { return kind == Kind::Written || kind == Kind::Unchanged; }
};

// Copies the pair as it is at one moment into a new backup folder, while the diary may be open
// (and written by another connection of another program). Works with its own read connection
// and SQLite's online backup of both files (see PairCopy): the pages are copied in small steps,
// each holding the read lock only briefly, and the last steps of both files run under one read
// lock, so the two copies always belong together. Each change by another connection makes the
// changed file start over, so under non-stop writing the copy ends up holding the writer off
// for a whole file: a backup while the desk is writing is taken through the diary's own
// connection instead (RecordFacility::begin_copy). Stored values are copied as they are: a
// protected diary's backup is protected by the same password, nothing is decrypted.
//
// The copy is written into "<day>.partial", synced, compared with the newest backup (identical
// content is not kept twice) and renamed to the backup's name; on any failure or cancellation
// the partial folder is removed, so an incomplete backup never carries a backup's name.
// Partial folders left by an earlier crash are removed first. With `rotate`, the backups the
// rotation does not keep are removed afterwards (a failure to remove one is not an error).
//
// Failures: the folder "备份" cannot be created or written, the diary cannot be read (missing,
// damaged, locked longer than the busy timeout), the disk is full.
BackupResult writeBackup(const BackupRequest& request, std::stop_token stop = {});

// The same in parts, for a copy made elsewhere (through the diary's own connection, in slices
// between the desk's saves):
// - startPartialFolder makes "备份" when it is missing, removes partial folders left by a crash
//   and makes the empty partial folder of the request's day; nothing on failure, with the
//   text in `error`;
// - the pair is then copied to backupTableFile(partial, baseName) and its companion beside;
// - completeBackup syncs the copy, compares it with the newest backup, renames it to the
//   backup's name and applies the rotation; on failure or a stop request the partial folder is
//   removed. It only reads the diary's size, never the diary, so it may run on any thread;
// - discardPartial removes a partial folder whose copy failed or was abandoned.
std::optional<std::filesystem::path> startPartialFolder(const BackupRequest& request,
                                                        std::string& error);
std::filesystem::path backupTableFile(const std::filesystem::path& folder,
                                      const std::string& baseName = "ledgerleaf");
BackupResult completeBackup(const BackupRequest& request, const std::filesystem::path& partial,
                            std::stop_token stop = {});
void discardPartial(const std::filesystem::path& partial);

// Whether `computer` filed a backup of the pair `baseName` under this day.
bool hasBackupOn(const std::filesystem::path& backupRoot, double day, const std::string& computer,
                 const std::string& baseName = "ledgerleaf");

// Applies the rotation to the backups `computer` wrote under `backupRoot` for a diary of
// `diaryBytes`, and to the backups of earlier versions (which name no computer) as a group of
// their own. Only the backups listBackups trusts on `today` are counted or removed; another
// computer's backups and folders it does not trust are left alone. `keep`, when given, is
// never removed.
void rotateBackups(const std::filesystem::path& backupRoot, std::uintmax_t diaryBytes, double today,
                   const std::string& computer, const std::filesystem::path& keep = {});

// Whether two files have the same bytes.
bool sameFileContent(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace ledgerleaf
