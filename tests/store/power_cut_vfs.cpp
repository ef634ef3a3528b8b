/*
 * Simulates a power cut beneath SQLite by giving a forwarding VFS hooks that share process-wide
 * state. Between arm() and restoreDisk(), the hooks keep, for each touched file, what has reached
 * the disk. That is its bytes before its first change, its bytes after each later sync, or nothing
 * when it is new or its deletion was synced. After the power fails, writes, truncates, syncs,
 * deletes and creating a missing file all fail. restoreDisk() then rewrites or removes each
 * recorded file and disarms.
 */
#include "power_cut_vfs.h"

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "core/utf8_path.h"
#include "forwarding_vfs.h"

namespace ledgerleaf::test {

namespace {

namespace fs = std::filesystem;

// The hooks record and count only while armed; once dead, every change fails.
bool armed = false;
bool dead = false;
// The sync whose count equals failAt fails. Counting starts at 1, so with failAt 0 no sync fails.
int failAt = 0;
int seen = 0;
// What has reached the disk, per file changed since arm(); nothing for a file that is not
// there after a cut.
std::map<std::string, std::optional<std::string>> onDisk;

// Returns nullopt when the file cannot be opened, which the hooks take as the file being absent.
std::optional<std::string> readWhole(const std::string& name) {
    std::ifstream in(pathFromUtf8(name), std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Before the first change of a file since arm(): what it holds now has reached the disk.
void noteBeforeChange(const std::string& name) {
    // Only the first change is recorded, so a later unsynced write cannot replace bytes that had
    // already reached the disk.
    if (armed && !name.empty() && !onDisk.count(name))
        onDisk[name] = readWhole(name);
}

}  // namespace

void PowerCutVfs::install() {
    VfsHooks hooks;
    hooks.beforeOpen = [](const std::string& path, int flags) {
        if (dead && (flags & SQLITE_OPEN_CREATE) && !readWhole(path))
            return SQLITE_CANTOPEN;
        // A file made after arm() is not there after a cut until it has been synced.
        if (armed && !path.empty() && !onDisk.count(path) && !readWhole(path))
            onDisk[path] = std::nullopt;
        return SQLITE_OK;
    };
    hooks.beforeWrite = [](const std::string& file) {
        if (dead)
            return SQLITE_IOERR_WRITE;
        noteBeforeChange(file);
        return SQLITE_OK;
    };
    hooks.beforeTruncate = [](const std::string& file) {
        if (dead)
            return SQLITE_IOERR_TRUNCATE;
        noteBeforeChange(file);
        return SQLITE_OK;
    };
    hooks.beforeSync = [](const std::string&, int) {
        if (dead)
            return SQLITE_IOERR_FSYNC;
        // With failAt 2, the first sync passes and the second kills the power, so the second
        // sync's content is never recorded.
        if (armed && ++seen == failAt) {
            dead = true;
            return SQLITE_IOERR_FSYNC;
        }
        return SQLITE_OK;
    };
    hooks.afterSync = [](const std::string& file) {
        if (armed && !file.empty())
            onDisk[file] = readWhole(file);
    };
    hooks.beforeDelete = [](const std::string& file, int) {
        if (dead)
            return SQLITE_IOERR_DELETE;
        noteBeforeChange(file);
        return SQLITE_OK;
    };
    // Without a synced folder the earlier record stays, so the file comes back at restore.
    hooks.afterDelete = [](const std::string& file, int syncFolder) {
        if (armed && syncFolder)
            onDisk[file] = std::nullopt;
    };
    ForwardingVfs::install("ledgerleaf-power-cut", std::move(hooks));
}

void PowerCutVfs::arm(int n) {
    onDisk.clear();
    failAt = n;
    seen = 0;
    dead = false;
    armed = true;
}

void PowerCutVfs::cutNow() {
    dead = true;
}

int PowerCutVfs::syncs() {
    return seen;
}

bool PowerCutVfs::cut() {
    return dead;
}

void PowerCutVfs::restoreDisk() {
    // Files are rewritten only after a cut; without one, the live files already match the disk.
    if (dead) {
        for (const auto& [name, content] : onDisk) {
            const fs::path path = pathFromUtf8(name);
            std::error_code ec;
            if (!content) {
                fs::remove(path, ec);
                continue;
            }
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(content->data(), static_cast<std::streamsize>(content->size()));
        }
    }
    onDisk.clear();
    armed = false;
    dead = false;
    failAt = 0;
}

}  // namespace ledgerleaf::test
