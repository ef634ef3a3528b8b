/*
 * Writes a backup of the diary's table and companion into a partial folder, then gives the folder
 * a backup's name. writeBackup opens its own read-only connection with a clock-bounded busy
 * handler, attaches the companion and drives PairCopy in short steps, checking the stop token
 * between them. completeBackup then syncs the copy and drops it when it equals this computer's
 * first listed backup. Otherwise it takes the day's next free sequence number, renames the folder
 * and runs the rotation. startPartialFolder, completeBackup and discardPartial also serve copies
 * made elsewhere.
 */
#include "store/backup_writer.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <system_error>
#include <thread>

#include "core/date_time.h"
#include "core/utf8_path.h"
#include "platform/file_system.h"
#include "platform/folder_sync.h"
#include "store/backup_rotation.h"
#include "store/pair_copy.h"
#include "store/sqlite_connection.h"
#include "store/table_format.h"

namespace ledgerleaf {

namespace fs = std::filesystem;

namespace {

// How long the copy of a backup runs between two looks at a stop request.
constexpr std::chrono::milliseconds kStopCheckInterval{20};
// How long the reading connection waits for a lock held by another one.
constexpr int kBusyMilliseconds = 3000;

BackupResult failed(std::string text) {
    BackupResult r;
    r.kind = BackupResult::Kind::Failed;
    r.error = std::move(text);
    return r;
}

// Removes the partial folders this computer (or an earlier version, which named none) left
// behind; another computer's partial folder may be one it is writing right now.
void removePartials(const fs::path& root, const std::string& computer) {
    std::error_code ec;
    std::vector<fs::path> partials;
    for (const auto& item : fs::directory_iterator(root, ec)) {
        const std::string name = utf8FromPath(item.path().filename());
        const std::string ending = kPartialEnding;
        // A name equal to the ending alone, or shorter, is skipped, so the substring below cannot
        // underflow.
        if (name.size() <= ending.size() ||
            name.compare(name.size() - ending.size(), ending.size(), ending) != 0)
            continue;
        // The partial is skipped only when its name parses and names another computer. Names that
        // do not parse, and names with no computer, are removed.
        const auto stamp = parseBackupFolderName(name.substr(0, name.size() - ending.size()));
        if (stamp && !stamp->computer.empty() && stamp->computer != computerNameForFolder(computer))
            continue;
        // Collected first and removed after the loop, so the folder is not changed while it is
        // being iterated.
        partials.push_back(item.path());
    }
    for (const auto& p : partials)
        fs::remove_all(p, ec);
}

// Busy handler of the reading connection: looks again every millisecond, so that it takes its
// turn between two saves of the desk instead of sleeping through the gaps.
// The wait is bounded by the clock, not by the number of looks: a millisecond's sleep lasts up
// to 16 ms on Windows.
int waitBriefly(void*, int attempts) {
    // One start time per thread, reset when SQLite begins a new wait with attempt 0. Returning 0
    // after 3000 ms makes the call fail as busy.
    thread_local std::chrono::steady_clock::time_point since;
    const auto now = std::chrono::steady_clock::now();
    if (attempts == 0)
        since = now;
    if (now - since >= std::chrono::milliseconds(kBusyMilliseconds))
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

fs::path fileIn(const fs::path& folder, const std::string& baseName, const char* extension) {
    return folder / pathFromUtf8(baseName + extension);
}

}  // namespace

bool sameFileContent(const fs::path& a, const fs::path& b) {
    std::error_code ec1, ec2;
    // When both sizes fail, they compare equal as the same error value, so the error codes are
    // checked as well.
    if (fs::file_size(a, ec1) != fs::file_size(b, ec2) || ec1 || ec2)
        return false;
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    if (!x || !y)
        return false;
    // Reads 64 KiB blocks in step. Equal sizes let both streams reach the end together, and a
    // differing count or byte stops the loop at once.
    std::vector<char> bx(1 << 16), by(1 << 16);
    while (x && y) {
        x.read(bx.data(), static_cast<std::streamsize>(bx.size()));
        y.read(by.data(), static_cast<std::streamsize>(by.size()));
        if (x.gcount() != y.gcount() ||
            !std::equal(bx.begin(), bx.begin() + x.gcount(), by.begin()))
            return false;
    }
    // The loop ends on end of file, which is not an error; only a bad stream means a read failed.
    return !x.bad() && !y.bad();
}

bool hasBackupOn(const fs::path& backupRoot, double day, const std::string& computer,
                 const std::string& baseName) {
    const std::string own = computerNameForFolder(computer);
    for (const BackupEntry& entry : listBackups(backupRoot, day, baseName))
        if (entry.stamp.day == datePart(day) && entry.stamp.computer == own)
            return true;
    return false;
}

void rotateBackups(const fs::path& backupRoot, std::uintmax_t diaryBytes, double today,
                   const std::string& computer, const fs::path& keep) {
    const std::string own = computerNameForFolder(computer);
    RotationPolicy policy;
    policy.budget = backupBudgetFor(diaryBytes);
    const std::vector<BackupEntry> all = listBackups(backupRoot, today);
    std::error_code ec;
    // Two groups are rotated separately: this computer's backups, and those naming no computer.
    // Another computer's backups are never counted or removed.
    for (const std::string& group : {own, std::string()}) {
        std::vector<RotationItem> items;
        for (const BackupEntry& entry : all)
            if (entry.stamp.computer == group)
                items.push_back({entry.stamp, entry.bytes});
        // Each group gets the full budget of twice the diary plus 50 MB on its own.
        const std::vector<RotationItem> kept = backupsToKeep(items, policy);
        for (const BackupEntry& entry : all) {
            // `keep` is exempt whatever the rotation decides.
            if (entry.stamp.computer != group || (!keep.empty() && entry.folder == keep))
                continue;
            const bool keepIt =
                std::any_of(kept.begin(), kept.end(),
                            [&](const RotationItem& item) { return item.stamp == entry.stamp; });
            if (!keepIt)
                fs::remove_all(entry.folder, ec);
        }
    }
}

std::optional<fs::path> startPartialFolder(const BackupRequest& request, std::string& error) {
    std::error_code ec;
    // The root is created only when it is not already a directory.
    if (!fs::is_directory(request.backupRoot, ec) && !createFolder(request.backupRoot)) {
        error = "无法建立备份文件夹“" + utf8FromPath(request.backupRoot) + "”";
        return std::nullopt;
    }
    // Runs before the new partial is made, so this computer's leftover partial of the same day
    // cannot block createFolder.
    removePartials(request.backupRoot, request.computer);
    // Sequence 1 serves only the partial folder's name; the final sequence is chosen in
    // completeBackup.
    const BackupStamp stamp{datePart(request.now), 1, computerNameForFolder(request.computer)};
    const fs::path partial =
        request.backupRoot / pathFromUtf8(backupFolderName(stamp) + kPartialEnding);
    if (!createFolder(partial)) {
        error = "无法在备份文件夹中写入";
        return std::nullopt;
    }
    return partial;
}

fs::path backupTableFile(const fs::path& folder, const std::string& baseName) {
    return fileIn(folder, baseName, ".edb");
}

void discardPartial(const fs::path& partial) {
    std::error_code ec;
    fs::remove_all(partial, ec);
}

BackupResult completeBackup(const BackupRequest& request, const fs::path& partial,
                            std::stop_token stop) {
    auto discard = [&](BackupResult result) {
        discardPartial(partial);
        return result;
    };
    // A stop request before the sync leaves nothing behind.
    if (stop.stop_requested()) {
        BackupResult r;
        r.kind = BackupResult::Kind::Cancelled;
        return discard(r);
    }
    const fs::path edb = fileIn(partial, request.baseName, ".edb");
    const fs::path edt = fileIn(partial, request.baseName, ".edt");
    // Both files and the folder are synced before the compare and the rename, so a backup's name
    // is only given to data already on disk.
    if (!syncFile(edb) || !syncFile(edt) || !syncFolder(partial))
        return discard(failed("写入备份失败：无法同步备份文件夹"));

    // Compared with this computer's newest backup only: another computer's identical backup
    // may be rotated away by that computer.
    const std::string own = computerNameForFolder(request.computer);
    for (const BackupEntry& earlier :
         listBackups(request.backupRoot, request.now, request.baseName)) {
        if (earlier.stamp.computer != own)
            continue;
        if (sameFileContent(edb, fileIn(earlier.folder, request.baseName, ".edb")) &&
            sameFileContent(edt, fileIn(earlier.folder, request.baseName, ".edt"))) {
            BackupResult r;
            r.kind = BackupResult::Kind::Unchanged;
            r.folder = earlier.folder;
            // Reports the identical earlier folder and discards the new copy.
            return discard(r);
        }
        // Only the first of this computer's listed backups is compared; this break stops at it
        // whether or not it matched.
        break;
    }

    BackupStamp stamp{datePart(request.now), 1, own};
    // Example: if the day's folders with sequence 1 and 2 exist, the new one gets sequence 3.
    while (pathExists(request.backupRoot / pathFromUtf8(backupFolderName(stamp))))
        ++stamp.sequence;
    const fs::path target = request.backupRoot / pathFromUtf8(backupFolderName(stamp));
    // renameNoReplace will not overwrite a folder of the same name; when it fails, the copy is
    // discarded.
    if (!renameNoReplace(partial, target))
        return discard(failed("写入备份失败：无法命名备份文件夹"));

    if (request.rotate) {
        // The diary's size is both files together. An unreadable size counts as 0, which leaves a
        // budget of 50 MB.
        const auto edbSize = fileSize(request.tableFile).value_or(0);
        const auto edtSize = fileSize(companionPath(request.tableFile)).value_or(0);
        // The new folder is passed as `keep`, so its own rotation never removes it.
        rotateBackups(request.backupRoot, edbSize + edtSize, request.now, request.computer, target);
    }
    BackupResult r;
    r.kind = BackupResult::Kind::Written;
    r.folder = target;
    return r;
}

BackupResult writeBackup(const BackupRequest& request, std::stop_token stop) {
    std::string error;
    const std::optional<fs::path> partial = startPartialFolder(request, error);
    if (!partial)
        return failed(error);
    auto discard = [&](BackupResult result) {
        discardPartial(*partial);
        return result;
    };

    SqliteConnection source;
    if (!source.open(request.tableFile, SqliteConnection::Mode::ReadOnly))
        return discard(failed("读取日记数据库失败：" + source.lastError()));
    // Installed before the attach and the copy, so every lock wait on this connection goes through
    // waitBriefly.
    sqlite3_busy_handler(source.handle(), waitBriefly, nullptr);
    if (!source.attach(companionPath(request.tableFile), table_format::kCompanion))
        return discard(failed("读取日记数据库失败：" + source.lastError()));

    CopyProgress progress = CopyProgress::Failed;
    {
        PairCopy copy(source, table_format::kCompanion, true);
        if (copy.start(fileIn(*partial, request.baseName, ".edb"),
                       fileIn(*partial, request.baseName, ".edt"))) {
            // Step by step, so that a stop request is heard between the steps.
            do {
                if (stop.stop_requested()) {
                    progress = CopyProgress::Abandoned;
                    break;
                }
                // Each run copies for about 20 ms. Abandoned marks a stop request so that the
                // cancelled path below handles it.
                progress = copy.run(kStopCheckInterval, PairCopy::BusySource::WaitThenFail);
            } while (progress == CopyProgress::More);
        }
        // The copy's error is read here, before the copy is destroyed at the end of the block.
        error = copy.error();
    }
    // Closed before the discard or completeBackup, so no read lock is held while syncing or
    // renaming.
    source.close();
    if (progress == CopyProgress::Abandoned) {
        BackupResult r;
        r.kind = BackupResult::Kind::Cancelled;
        return discard(r);
    }
    if (progress != CopyProgress::Done)
        return discard(failed("写入备份失败：" + (error.empty() ? source.lastError() : error)));
    // completeBackup checks the stop token once more before syncing.
    return completeBackup(request, *partial, stop);
}

}  // namespace ledgerleaf
