#include "store/backup_folder.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "core/date_time.h"
#include "core/utf8_path.h"

namespace ledgerleaf {

namespace fs = std::filesystem;

namespace {

std::optional<int> digitsAt(std::string_view text, std::size_t from, std::size_t count) {
    if (from + count > text.size())
        return std::nullopt;
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

std::string backupFolderName(const BackupStamp& stamp) {
    const DateTimeParts parts = toParts(stamp.day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", parts.year, parts.month, parts.day);
    std::string name = text;
    if (stamp.sequence > 1)
        name += "_" + std::to_string(stamp.sequence);
    return name;
}

std::optional<BackupStamp> parseBackupFolderName(std::string_view name) {
    const auto year = digitsAt(name, 0, 4);
    const auto month = digitsAt(name, 5, 2);
    const auto day = digitsAt(name, 8, 2);
    if (!year || !month || !day || name[4] != '-' || name[7] != '-')
        return std::nullopt;
    const auto date = fromParts({*year, *month, *day, 0, 0, 0});
    if (!date)
        return std::nullopt;
    BackupStamp stamp{*date, 1};
    if (name.size() == 10)
        return stamp;
    if (name[10] != '_' || name.size() < 12 || name.size() > 16 || name[11] == '0')
        return std::nullopt;
    const auto sequence = digitsAt(name, 11, name.size() - 11);
    if (!sequence || *sequence < 2)
        return std::nullopt;
    stamp.sequence = *sequence;
    return stamp;
}

std::vector<BackupEntry> listBackups(const fs::path& backupRoot, const std::string& baseName) {
    std::vector<BackupEntry> found;
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(backupRoot, ec)) {
        if (!item.is_directory(ec))
            continue;
        const auto stamp = parseBackupFolderName(utf8FromPath(item.path().filename()));
        if (!stamp)
            continue;
        const fs::path edb = item.path() / pathFromUtf8(baseName + ".edb");
        const fs::path edt = item.path() / pathFromUtf8(baseName + ".edt");
        std::error_code a, b;
        const auto edbSize = fs::file_size(edb, a);
        const auto edtSize = fs::file_size(edt, b);
        if (a || b)
            continue;
        found.push_back({*stamp, item.path(), edbSize + edtSize});
    }
    std::sort(found.begin(), found.end(), [](const BackupEntry& x, const BackupEntry& y) {
        return x.stamp.newerThan(y.stamp);
    });
    return found;
}

}  // namespace ledgerleaf
