#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/key_derivation.h"
#include "store/store_result.h"

namespace ledgerleaf {

class MemoDatabase;
class StoredTable;

// The folders under "备份" a merge writes into: pictures the diary could not take (named by
// their day) and the copies once merged (never deleted).
inline constexpr const char* kMergedPicturesFolder = "合并";
inline constexpr const char* kMergedCopiesFolder = "已合并";

// Another copy of the diary, to be merged into it: a copy a sync service left beside the diary,
// or a pair the user picked. Its two files may carry other names than the diary's; one of them
// may even be the diary's own file (only the other was copied by the sync service).
class DiaryCopy {
  public:
    // Reads nothing yet: `tableFile` and `companionFile` are the copy's pair; `workFolder` is
    // where its files are copied to be read, so that the copy itself is never written.
    DiaryCopy(std::filesystem::path tableFile, std::filesystem::path companionFile,
              std::filesystem::path workFolder);
    ~DiaryCopy();
    DiaryCopy(const DiaryCopy&) = delete;
    DiaryCopy& operator=(const DiaryCopy&) = delete;

    const std::filesystem::path& tableFile() const { return tableFile_; }
    const std::filesystem::path& companionFile() const { return companionFile_; }

    // Copies both files into the work folder. Fails when either cannot be read.
    StoreResult prepare();
    // Whether the copy is protected by a password (after prepare()).
    bool isProtected() const;
    // Opens the copy (after prepare()) with its own password (nothing for an unprotected
    // copy); fails with open_error::kWrongPassword for a wrong one, and as a table fails to
    // open otherwise. With a `wait`, the key is derived on a worker.
    StoreResult open(const std::optional<std::string>& password, const DerivationWait& wait = {});
    bool isOpen() const { return table_ != nullptr; }
    StoredTable& table() { return *table_; }
    // Closes the copy and removes the work folder.
    void discard();

  private:
    std::filesystem::path tableFile_;
    std::filesystem::path companionFile_;
    std::filesystem::path workFolder_;
    std::unique_ptr<StoredTable> table_;
};

// What a merge changes, counted by day.
struct MergeCounts {
    int daysAdded = 0;         // days only the copy had
    int daysJoined = 0;        // days whose memo or picture the copy changed or added to
    int picturesSetAside = 0;  // the copy's pictures written into "备份/合并"
    int differingDays = 0;     // days in which the diary and the copy differ, each once
};

// Counts, without changing anything, what merging the open copy into the open diary would do.
MergeCounts countMerge(MemoDatabase& diary, DiaryCopy& copy);

struct MergeRequest {
    std::filesystem::path backupRoot;  // the folder "备份"
    // Names the copy and its time in a memo that keeps both texts:
    // "—— 另一份（<label>）——".
    std::string label;
    // Takes the backup of the diary before anything changes; a failure stops the merge.
    std::function<StoreResult()> backup;
};

struct [[nodiscard]] MergeResult {
    bool ok = false;
    std::string error;  // what went wrong, fit to show to the user
    MergeCounts counts;
    std::vector<std::filesystem::path> picturesSetAside;  // files written into "备份/合并"
    std::vector<std::filesystem::path> copyMovedTo;       // where the copy's own files went
    std::string moveError;  // the merge is done, but the copy's files could not all be moved
    explicit operator bool() const { return ok; }
};

// Merges the open copy into the open diary (the facility's current table), day by day by the
// rules of mergeDay: first the backup; then the copy's pictures that the diary cannot take are
// written as files into "备份/合并" ("2026-12-13.jpg", a number added to a name that exists);
// then every day the copy adds or changes is stored in one transaction. A failure anywhere
// before the transaction commits leaves the diary as it was (the pictures written for it are
// removed again). Afterwards the copy is closed and its own files (never the diary's) are moved
// into "备份/已合并" under their names, both with the same number added when a name is taken.
MergeResult mergeDiaryCopy(MemoDatabase& diary, DiaryCopy& copy, const MergeRequest& request);

// Moves the files into `folder` (made when missing) under their names; when one of the names is
// taken there, all of them get the same number: "NAME (2).edb". Never deletes or replaces.
StoreResult moveIntoFolder(const std::vector<std::filesystem::path>& files,
                           const std::filesystem::path& folder,
                           std::vector<std::filesystem::path>& movedTo);

}  // namespace ledgerleaf
