/*
 * Builds and reads backup folder names and screens the folders' database files.
 * parseBackupFolderName accepts only names backupFolderName can produce, so each stamp has one
 * spelling. listBackupFolders keeps the root's folders whose names parse and that hold both files,
 * newest first; listBackups also drops folders dated after today and files whose SQLite header
 * disagrees with their size.
 */
#include "store/backup_folder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "core/date_time.h"
#include "core/utf8_path.h"
#include "platform/sparse_file.h"

namespace ledgerleaf {

namespace fs = std::filesystem;

namespace {

// No diary file is larger than this; a larger file in a backup folder was put there by
// something else.
constexpr std::uintmax_t kLargestDatabaseFile = std::uintmax_t{64} << 30;
// Limit in bytes, not characters.
constexpr std::size_t kLongestComputerName = 40;

// Exactly `count` ASCII digits from `from`, e.g. "2026-12-11" from 5 for 2 gives 12; nothing when
// the span runs past the text or is empty.
std::optional<int> digitsAt(std::string_view text, std::size_t from, std::size_t count) {
    if (from + count > text.size() || count == 0)
        return std::nullopt;
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Bytes of 0x80 and above pass, so multi-byte UTF-8 characters of a name are kept.
bool forbiddenInName(unsigned char c) {
    return c < 0x20 || c == 0x7f || c == ' ' ||
           std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos;
}

// Most significant byte first: 0x10 0x00 read as two bytes gives 4096.
unsigned bigEndian(const unsigned char* p, int bytes) {
    unsigned value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | p[i];
    return value;
}

}  // namespace

std::string computerNameForFolder(std::string_view name) {
    if (name.empty())
        return {};
    std::string safe;
    for (const char c : name)
        safe += forbiddenInName(static_cast<unsigned char>(c)) ? '-' : c;
    const auto isTrim = [](char c) { return c == '.' || c == '-'; };
    // Trimming runs after replacing, so dashes made from spaces at the ends go too: " PC-A."
    // becomes "-PC-A." and then "PC-A".
    while (!safe.empty() && isTrim(safe.back()))
        safe.pop_back();
    std::size_t start = 0;
    while (start < safe.size() && isTrim(safe[start]))
        ++start;
    safe.erase(0, start);
    // When byte 40 continues a character, the cut moves back to that character's first byte, so a
    // character crossing the limit is dropped whole and fewer than 40 bytes may remain.
    if (safe.size() > kLongestComputerName) {
        std::size_t cut = kLongestComputerName;
        // Back to the start of a UTF-8 character.
        while (cut > 0 && (static_cast<unsigned char>(safe[cut]) & 0xC0) == 0x80)
            --cut;
        safe.erase(cut);
    }
    return safe.empty() ? std::string("本机") : safe;
}

std::string backupFolderName(const BackupStamp& stamp) {
    const DateTimeParts parts = toParts(stamp.day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", parts.year, parts.month, parts.day);
    std::string name = text;
    // The first backup of a day has no suffix; sequence 3 gives "_3".
    if (stamp.sequence > 1)
        name += "_" + std::to_string(stamp.sequence);
    if (!stamp.computer.empty())
        name += " " + computerNameForFolder(stamp.computer);
    return name;
}

std::optional<BackupStamp> parseBackupFolderName(std::string_view name) {
    // A folder still being written (or left by a crash) is never a backup.
    if (name.ends_with(kPartialEnding))
        return std::nullopt;
    const auto year = digitsAt(name, 0, 4);
    const auto month = digitsAt(name, 5, 2);
    const auto day = digitsAt(name, 8, 2);
    // The short-circuit reaches name[4] and name[7] only after digitsAt has proved the name at
    // least 10 bytes long.
    if (!year || !month || !day || name[4] != '-' || name[7] != '-')
        return std::nullopt;
    const auto date = fromParts({*year, *month, *day, 0, 0, 0});
    if (!date)
        return std::nullopt;
    BackupStamp stamp{*date, 1, {}};
    // What follows the date is "", "_2", " PC-A" or "_2 PC-A"; anything else fails below.
    std::string_view rest = name.substr(10);
    if (const auto space = rest.find(' '); space != std::string_view::npos) {
        const std::string_view computer = rest.substr(space + 1);
        // Only a name this program writes: nothing more to cut away or replace.
        if (computer.empty() || computerNameForFolder(computer) != computer)
            return std::nullopt;
        stamp.computer = std::string(computer);
        rest = rest.substr(0, space);
    }
    if (rest.empty())
        return stamp;
    // "_" and one to five digits with no leading zero; with the check below rejecting "_1", "_02"
    // and "_1" never stand for the stamps written without them.
    if (rest[0] != '_' || rest.size() < 2 || rest.size() > 6 || rest[1] == '0')
        return std::nullopt;
    const auto sequence = digitsAt(rest, 1, rest.size() - 1);
    if (!sequence || *sequence < 2)
        return std::nullopt;
    stamp.sequence = *sequence;
    return stamp;
}

std::vector<BackupEntry> listBackupFolders(const fs::path& backupRoot,
                                           const std::string& baseName) {
    std::vector<BackupEntry> found;
    std::error_code ec;
    // A missing or unreadable root sets `ec` and yields no entries, so the list is empty.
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
        // A folder missing either file, or whose size cannot be read, is left out.
        if (a || b)
            continue;
        found.push_back({*stamp, item.path(), edbSize + edtSize});
    }
    // Backups of the same day and sequence from different computers compare equal and may come in
    // either order.
    std::sort(found.begin(), found.end(), [](const BackupEntry& x, const BackupEntry& y) {
        return x.stamp.newerThan(y.stamp);
    });
    return found;
}

bool looksLikeWholeDatabaseFile(const fs::path& file) {
    std::error_code ec;
    // symlink_status does not follow links, so a link is refused even when it points to a regular
    // file.
    const fs::file_status status = fs::symlink_status(file, ec);
    if (ec || !fs::is_regular_file(status))
        return false;
    const std::uintmax_t size = fs::file_size(file, ec);
    // Under 512 bytes no database page fits; above 64 GiB, or sparse, the file is refused.
    if (ec || size < 512 || size > kLargestDatabaseFile || isSparseFile(file))
        return false;
    std::array<unsigned char, 100> header{};
    std::ifstream in(file, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(header.data()), header.size()))
        return false;
    // The first 16 bytes must be SQLite's header text, its closing NUL included.
    if (std::string_view(reinterpret_cast<const char*>(header.data()), 16) !=
        std::string_view("SQLite format 3\0", 16))
        return false;
    // The page size (1 stands for 65536) and the page count the database wrote in its header.
    unsigned pageSize = bigEndian(&header[16], 2);
    if (pageSize == 1)
        pageSize = 65536;
    const unsigned pages = bigEndian(&header[28], 4);
    // Whole means size equals page size times page count: 4096-byte pages, 10 pages, exactly 40960
    // bytes. The product is taken in uintmax_t, so 65536 times the largest count cannot overflow.
    return pageSize >= 512 && pages > 0 && static_cast<std::uintmax_t>(pageSize) * pages == size;
}

std::vector<BackupEntry> listBackups(const fs::path& backupRoot, double today,
                                     const std::string& baseName) {
    std::vector<BackupEntry> trusted;
    // Today's day with its time cut off, so every backup of today counts and one filed under a
    // later day is skipped.
    const double lastDay = std::floor(today);
    for (BackupEntry& entry : listBackupFolders(backupRoot, baseName)) {
        if (entry.stamp.day > lastDay)
            continue;
        if (!looksLikeWholeDatabaseFile(entry.folder / pathFromUtf8(baseName + ".edb")) ||
            !looksLikeWholeDatabaseFile(entry.folder / pathFromUtf8(baseName + ".edt")))
            continue;
        trusted.push_back(std::move(entry));
    }
    return trusted;
}

}  // namespace ledgerleaf
