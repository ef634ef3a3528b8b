#include "power_cut_vfs.h"

#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "core/utf8_path.h"

namespace ledgerleaf::test {

namespace {

namespace fs = std::filesystem;

sqlite3_vfs* realVfs = nullptr;
sqlite3_vfs shimVfs;
bool armed = false;
bool dead = false;
int failAt = 0;
int seen = 0;
// What has reached the disk, per file changed since arm(); nothing for a file that is not
// there after a cut.
std::map<std::string, std::optional<std::string>> onDisk;

struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real;
    std::string* name;
};

sqlite3_file* real(sqlite3_file* f) {
    return reinterpret_cast<ShimFile*>(f)->real;
}
const std::string& nameOf(sqlite3_file* f) {
    return *reinterpret_cast<ShimFile*>(f)->name;
}

std::optional<std::string> readWhole(const std::string& name) {
    std::ifstream in(pathFromUtf8(name), std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Before the first change of a file since arm(): what it holds now has reached the disk.
void noteBeforeChange(const std::string& name) {
    if (armed && !name.empty() && !onDisk.count(name))
        onDisk[name] = readWhole(name);
}

int shimClose(sqlite3_file* f) {
    const int rc = real(f)->pMethods ? real(f)->pMethods->xClose(real(f)) : SQLITE_OK;
    delete reinterpret_cast<ShimFile*>(f)->name;
    return rc;
}
int shimRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    return real(f)->pMethods->xRead(real(f), buffer, amount, offset);
}
int shimWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    if (dead)
        return SQLITE_IOERR_WRITE;
    noteBeforeChange(nameOf(f));
    return real(f)->pMethods->xWrite(real(f), buffer, amount, offset);
}
int shimTruncate(sqlite3_file* f, sqlite3_int64 size) {
    if (dead)
        return SQLITE_IOERR_TRUNCATE;
    noteBeforeChange(nameOf(f));
    return real(f)->pMethods->xTruncate(real(f), size);
}
int shimSync(sqlite3_file* f, int flags) {
    if (dead)
        return SQLITE_IOERR_FSYNC;
    if (armed && ++seen == failAt) {
        dead = true;
        return SQLITE_IOERR_FSYNC;
    }
    const int rc = real(f)->pMethods->xSync(real(f), flags);
    if (rc == SQLITE_OK && armed && !nameOf(f).empty())
        onDisk[nameOf(f)] = readWhole(nameOf(f));
    return rc;
}
int shimFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return real(f)->pMethods->xFileSize(real(f), size);
}
int shimLock(sqlite3_file* f, int level) {
    return real(f)->pMethods->xLock(real(f), level);
}
int shimUnlock(sqlite3_file* f, int level) {
    return real(f)->pMethods->xUnlock(real(f), level);
}
int shimCheckReservedLock(sqlite3_file* f, int* out) {
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int shimFileControl(sqlite3_file* f, int op, void* arg) {
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int shimSectorSize(sqlite3_file* f) {
    return real(f)->pMethods->xSectorSize(real(f));
}
int shimDeviceCharacteristics(sqlite3_file* f) {
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}

// Version 1 methods: rollback-journal files need neither shared memory nor memory mapping.
const sqlite3_io_methods shimMethods = {
    1,
    shimClose,
    shimRead,
    shimWrite,
    shimTruncate,
    shimSync,
    shimFileSize,
    shimLock,
    shimUnlock,
    shimCheckReservedLock,
    shimFileControl,
    shimSectorSize,
    shimDeviceCharacteristics,
};

int shimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* shim = reinterpret_cast<ShimFile*>(file);
    shim->base.pMethods = nullptr;
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    std::memset(shim->real, 0, static_cast<std::size_t>(realVfs->szOsFile));
    const std::string path = name ? name : "";
    if (dead && (flags & SQLITE_OPEN_CREATE) && !readWhole(path))
        return SQLITE_CANTOPEN;
    // A file made after arm() is not there after a cut until it has been synced.
    if (armed && !path.empty() && !onDisk.count(path) && !readWhole(path))
        onDisk[path] = std::nullopt;
    const int rc = realVfs->xOpen(realVfs, name, shim->real, flags, outFlags);
    if (shim->real->pMethods) {
        shim->name = new std::string(path);
        shim->base.pMethods = &shimMethods;
    }
    return rc;
}

int shimDelete(sqlite3_vfs*, const char* name, int syncDir) {
    if (dead)
        return SQLITE_IOERR_DELETE;
    noteBeforeChange(name);
    const int rc = realVfs->xDelete(realVfs, name, syncDir);
    if (rc == SQLITE_OK && armed && syncDir)
        onDisk[name] = std::nullopt;
    return rc;
}
int shimAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return realVfs->xAccess(realVfs, name, flags, out);
}
int shimFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return realVfs->xFullPathname(realVfs, name, size, out);
}
int shimRandomness(sqlite3_vfs*, int size, char* out) {
    return realVfs->xRandomness(realVfs, size, out);
}
int shimSleep(sqlite3_vfs*, int micro) {
    return realVfs->xSleep(realVfs, micro);
}
int shimCurrentTime(sqlite3_vfs*, double* out) {
    return realVfs->xCurrentTime(realVfs, out);
}
int shimGetLastError(sqlite3_vfs*, int size, char* out) {
    return realVfs->xGetLastError ? realVfs->xGetLastError(realVfs, size, out) : 0;
}
int shimCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return realVfs->xCurrentTimeInt64(realVfs, out);
}

}  // namespace

void PowerCutVfs::install() {
    if (realVfs)
        return;
    realVfs = sqlite3_vfs_find(nullptr);
    std::memset(&shimVfs, 0, sizeof shimVfs);
    shimVfs.iVersion = 2;
    shimVfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + realVfs->szOsFile;
    shimVfs.mxPathname = realVfs->mxPathname;
    shimVfs.zName = "ledgerleaf-power-cut";
    shimVfs.xOpen = shimOpen;
    shimVfs.xDelete = shimDelete;
    shimVfs.xAccess = shimAccess;
    shimVfs.xFullPathname = shimFullPathname;
    shimVfs.xRandomness = shimRandomness;
    shimVfs.xSleep = shimSleep;
    shimVfs.xCurrentTime = shimCurrentTime;
    shimVfs.xGetLastError = shimGetLastError;
    shimVfs.xCurrentTimeInt64 = shimCurrentTimeInt64;
    sqlite3_vfs_register(&shimVfs, 1);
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
