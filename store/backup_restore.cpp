/*
 * Judges the diary's pair of files and puts a backup in its place. inspectPair sorts a pair by the
 * error a passwordless open reports. newestSoundBackup returns the first entry listBackups gives
 * that checks whole. restoreBackup works in three stages: durable copies under partial names, then
 * the live pair and its journals renamed aside, then the copies renamed into place. When a later
 * stage fails, it undoes the earlier ones. backupCheckText turns a failed check into the user's
 * sentence.
 */
#include "store/backup_restore.h"

#include <cstdio>
#include <memory>
#include <system_error>
#include <vector>

#include "core/date_time.h"
#include "core/utf8_path.h"
#include "platform/file_system.h"
#include "platform/folder_sync.h"
#include "store/stored_table.h"
#include "store/table_format.h"

namespace ledgerleaf {

namespace fs = std::filesystem;

PairCondition inspectPair(const fs::path& tableFile) {
    std::error_code ec;
    if (!fs::exists(tableFile, ec))
        return PairCondition::Missing;
    std::unique_ptr<StoredTable> table;
    const StoreResult r = StoredTable::open(tableFile, std::nullopt, table);
    // A wrong password means the pair opened as far as the key, so the files themselves are
    // readable.
    if (r || r.error == open_error::kWrongPassword)
        return PairCondition::Readable;
    // The files are of different moments or of different pairs: each is sound, but they do not
    // belong together.
    if (r.error == open_error::kDifferentMoments || r.error == open_error::kPairMismatch)
        return PairCondition::Unmatched;
    for (const char* damage :
         {open_error::kDamaged, open_error::kNotADatabase, open_error::kMissingCompanion})
        if (r.error == damage)
            return PairCondition::Damaged;
    return PairCondition::Other;
}

std::optional<RestoreCandidate> newestSoundBackup(const fs::path& backupRoot, double today,
                                                  const std::optional<std::string>& password) {
    for (const BackupEntry& entry : listBackups(backupRoot, today)) {
        const PairCheck check = checkPairWhole(entry.folder / "ledgerleaf.edb", password);
        // Without a password, a protected backup can only be checked up to its key, so
        // NeedsPassword is accepted then. With a password, only Sound is accepted.
        if (check.sound() || (!password && check.kind == PairCheck::Kind::NeedsPassword))
            return RestoreCandidate{entry, check};
    }
    return std::nullopt;
}

std::string backupCheckText(const PairCheck& check) {
    switch (check.kind) {
        case PairCheck::Kind::Sound:
            return {};
        case PairCheck::Kind::NeedsPassword:
            return "备份有密码保护，需要它的密码";
        case PairCheck::Kind::WrongPassword:
            return "备份的密码错误";
        case PairCheck::Kind::Damaged:
            return "备份已损坏" +
                   (check.detail.empty() ? std::string() : "（" + check.detail + "）");
    }
    return {};
}

StoreResult restoreBackup(const BackupEntry& backup, const fs::path& tableFile, double now,
                          const std::string& asideWord,
                          const std::optional<std::string>& password) {
    const DateTimeParts t = toParts(now);
    char stamp[40];
    // The fixed-width stamp yyyymmdd-hhmmss is 15 characters, well inside the 40-byte buffer.
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    const fs::path companion = companionPath(tableFile);
    const auto partialOf = [](const fs::path& file) {
        fs::path partial = file;
        partial += pathFromUtf8(kPartialEnding);
        return partial;
    };
    const std::pair<fs::path, fs::path> copies[] = {{backup.folder / "ledgerleaf.edb", tableFile},
                                                    {backup.folder / "ledgerleaf.edt", companion}};
    // Runs before the check, so leftovers from a restore that was cut off never mix with this one.
    // It also runs on every failure path after copying starts.
    auto removePartials = [&] {
        for (const auto& [from, to] : copies)
            if (pathExists(partialOf(to)))
                deleteFile(partialOf(to));
    };

    // Copies left over from a restore that was cut off are removed; then the backup is checked
    // whole, and only a sound one is copied.
    removePartials();
    if (const PairCheck check = checkPairWhole(backup.folder / "ledgerleaf.edb", password);
        !check.sound())
        return StoreResult::failure("无法从备份“" + utf8FromPath(backup.folder) + "”恢复：" +
                                    backupCheckText(check));

    // First the backup's files beside the diary under temporary names, each synced. Nothing of
    // the diary has been touched when this fails.
    for (const auto& [from, to] : copies) {
        // Copied a piece at a time: a backup can be large, and need not fit in memory.
        if (!copyFileDurably(from, partialOf(to))) {
            removePartials();
            return StoreResult::failure("无法从备份“" + utf8FromPath(from) + "”复制");
        }
    }

    // Then the pair and its journals aside: a journal left beside the restored files would be
    // played back into them.
    const std::vector<fs::path> present = {tableFile, companion, journalPath(tableFile),
                                           journalPath(companion)};
    // Records each rename aside, so that putBack reverses exactly those. Files that were not
    // present are never recorded.
    std::vector<std::pair<fs::path, fs::path>> moved;
    auto putBack = [&] {
        for (const auto& [from, to] : moved)
            renameNoReplace(to, from);
    };
    for (const fs::path& file : present) {
        if (!pathExists(file))
            continue;
        fs::path aside = file;
        aside += pathFromUtf8("." + asideWord + "-" + stamp);
        // renameNoReplace will not overwrite an existing aside name. On failure, every file moved
        // so far is put back and the copies are dropped, leaving the diary as it was.
        if (!renameNoReplace(file, aside)) {
            putBack();
            removePartials();
            return StoreResult::failure("无法把" +
                                        std::string(asideWord == "损坏" ? "损坏的" : "") + "文件“" +
                                        utf8FromPath(file.filename()) + "”改名保留");
        }
        moved.emplace_back(file, aside);
    }

    // Last the complete copies under the diary's names, each in one rename.
    for (const auto& [from, to] : copies) {
        // If the second rename fails after the first succeeded, the placed file goes back to its
        // partial name (only where that name is free). This frees the diary's names so putBack can
        // restore the originals, and the partials are then removed.
        if (!renameNoReplace(partialOf(to), to)) {
            for (const auto& copy : copies)
                if (const fs::path& placed = copy.second;
                    !pathExists(partialOf(placed)) && pathExists(placed))
                    renameNoReplace(placed, partialOf(placed));
            putBack();
            removePartials();
            return StoreResult::failure("无法从备份“" + utf8FromPath(from) + "”复制");
        }
    }
    // Syncs the folder so the renames themselves reach the disk, not only the file contents.
    syncFolder(tableFile.parent_path());
    return StoreResult::success();
}

}  // namespace ledgerleaf
