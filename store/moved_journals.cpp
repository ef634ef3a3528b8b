#include "store/moved_journals.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "core/utf8_path.h"
#include "platform/file_system.h"
#include "store/table_format.h"

namespace ledgerleaf {

namespace fs = std::filesystem;

namespace {

// The end of a journal that names a super-journal (SQLite's rollback journal format):
//   4 bytes  page number of the lock page
//   N bytes  the super-journal's name (no terminating zero)
//   4 bytes  N, big-endian
//   4 bytes  checksum: the name's bytes summed as `char`, big-endian
//   8 bytes  the journal magic
constexpr std::array<unsigned char, 8> kJournalMagic = {0xd9, 0xd5, 0x05, 0xf9,
                                                        0x20, 0xa1, 0x63, 0xd7};
constexpr std::uintmax_t kTailSize = 16;
constexpr std::uint32_t kLongestName = 65536;

std::uint32_t bigEndian(const unsigned char* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
           std::uint32_t{p[3]};
}

struct SuperName {
    std::string name;
    std::uintmax_t recordStart = 0;  // where the page number before the name begins
};

// The super-journal a journal names, if it names one.
std::optional<SuperName> superNameOf(const fs::path& journal, std::uintmax_t size) {
    if (size < kTailSize + 4)
        return std::nullopt;
    std::ifstream in(journal, std::ios::binary);
    std::array<unsigned char, kTailSize> tail{};
    in.seekg(static_cast<std::streamoff>(size - kTailSize));
    if (!in.read(reinterpret_cast<char*>(tail.data()), tail.size()))
        return std::nullopt;
    const std::uint32_t length = bigEndian(tail.data());
    std::uint32_t checksum = bigEndian(tail.data() + 4);
    if (!std::equal(kJournalMagic.begin(), kJournalMagic.end(), tail.begin() + 8) || length == 0 ||
        length >= kLongestName || length + kTailSize + 4 > size)
        return std::nullopt;
    SuperName found;
    found.name.resize(length);
    in.seekg(static_cast<std::streamoff>(size - kTailSize - length));
    if (!in.read(found.name.data(), length))
        return std::nullopt;
    // SQLite sums the name as `char` (signed on the systems we build for); so do we.
    for (const char c : found.name)
        checksum -= static_cast<std::uint32_t>(c);
    if (checksum != 0)
        return std::nullopt;
    found.recordStart = size - kTailSize - length - 4;
    return found;
}

// The last part of a path written on any system ("C:\…\x" or "/…/x").
std::string lastPart(const std::string& name) {
    const auto slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool sameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    const bool same = fs::equivalent(a, b, ec);
    return !ec && same;
}

// Whether a connection (of this process or another) holds the write lock of `file`, and so may
// be in the middle of a change whose journal is live, not left by a crash.
bool beingWritten(const fs::path& file) {
    sqlite3* db = nullptr;
    bool locked = false;
    if (sqlite3_open_v2(utf8FromPath(file).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_file* handle = nullptr;
        int held = 0;
        if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &handle) == SQLITE_OK &&
            handle && handle->pMethods &&
            handle->pMethods->xCheckReservedLock(handle, &held) == SQLITE_OK)
            locked = held != 0;
    }
    sqlite3_close_v2(db);
    return locked;
}

}  // namespace

StoreResult settleMovedJournals(const fs::path& tableFile, SettledJournals& settled) {
    const fs::path folder = tableFile.parent_path();
    for (const fs::path& file : {tableFile, companionPath(tableFile)}) {
        const fs::path journal = journalPath(file);
        const auto size = fileSize(journal);
        if (!size)
            continue;
        const auto super = superNameOf(journal, *size);
        if (!super)
            continue;
        const std::string part = lastPart(super->name);
        if (part.empty() || part.find("-mj") == std::string::npos)
            continue;
        const fs::path here = folder / pathFromUtf8(part);
        const fs::path named = pathFromUtf8(super->name);
        if (utf8FromPath(here) == super->name || sameFile(named, here) || beingWritten(file))
            continue;
        const bool uncommitted = pathExists(here);
        std::error_code ec;
        fs::resize_file(journal, uncommitted ? super->recordStart : 0, ec);
        if (ec)
            return StoreResult::failure(std::string(open_error::kCannotOpen) + "：" +
                                        utf8FromPath(journal.filename()) + "：" + ec.message());
        if (uncommitted && std::find(settled.unnamed.begin(), settled.unnamed.end(), here) ==
                               settled.unnamed.end())
            settled.unnamed.push_back(here);
    }
    return StoreResult::success();
}

void removeSettledSuperJournals(const fs::path& tableFile, const SettledJournals& settled) {
    for (const fs::path& file : {tableFile, companionPath(tableFile)}) {
        const auto size = fileSize(journalPath(file));
        if (size && *size != 0)
            return;
    }
    for (const fs::path& super : settled.unnamed)
        deleteFile(super);
}

}  // namespace ledgerleaf
