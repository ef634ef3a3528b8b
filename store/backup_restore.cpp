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
    if (r || r.error == open_error::kWrongPassword)
        return PairCondition::Readable;
    if (r.error == open_error::kDifferentMoments || r.error == open_error::kPairMismatch)
        return PairCondition::Unmatched;
    for (const char* damage :
         {open_error::kDamaged, open_error::kNotADatabase, open_error::kMissingCompanion})
        if (r.error == damage)
            return PairCondition::Damaged;
    return PairCondition::Other;
}

std::optional<BackupEntry> newestReadableBackup(const fs::path& backupRoot) {
    for (const BackupEntry& entry : listBackups(backupRoot))
        if (inspectPair(entry.folder / "ledgerleaf.edb") == PairCondition::Readable)
            return entry;
    return std::nullopt;
}

StoreResult restoreBackup(const BackupEntry& backup, const fs::path& tableFile, double now,
                          const std::string& asideWord) {
    const DateTimeParts t = toParts(now);
    char stamp[40];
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
    auto removePartials = [&] {
        for (const auto& [from, to] : copies)
            if (pathExists(partialOf(to)))
                deleteFile(partialOf(to));
    };

    // First the backup's files beside the diary under temporary names, each synced (left over
    // from a restore that was cut off, such files are replaced). Nothing of the diary has been
    // touched when this fails.
    removePartials();
    for (const auto& [from, to] : copies) {
        const auto bytes = readWholeFile(from);
        if (!bytes || !writeWholeFile(partialOf(to), *bytes)) {
            removePartials();
            return StoreResult::failure("无法从备份“" + utf8FromPath(from) + "”复制");
        }
    }

    // Then the pair and its journals aside: a journal left beside the restored files would be
    // played back into them.
    const std::vector<fs::path> present = {tableFile, companion, journalPath(tableFile),
                                           journalPath(companion)};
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
    syncFolder(tableFile.parent_path());
    return StoreResult::success();
}

}  // namespace ledgerleaf
