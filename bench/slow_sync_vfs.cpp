#include "bench/slow_sync_vfs.h"

#include <sqlite3.h>

#include <cstring>
#include <string>
#include <thread>

namespace ledgerleaf::bench {

namespace {

sqlite3_vfs* realVfs = nullptr;
sqlite3_vfs shimVfs;
std::chrono::milliseconds delay{0};
int syncCount = 0;
int companionCount = 0;

struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real;
    bool companion;      // the ".edt" file
    bool folderPending;  // a journal opened with create: its first sync also syncs the folder
};

ShimFile* shim(sqlite3_file* f) {
    return reinterpret_cast<ShimFile*>(f);
}
sqlite3_file* real(sqlite3_file* f) {
    return shim(f)->real;
}

void slowSync() {
    ++syncCount;
    if (delay.count() > 0)
        std::this_thread::sleep_for(delay);
}

int shimClose(sqlite3_file* f) {
    return real(f)->pMethods ? real(f)->pMethods->xClose(real(f)) : SQLITE_OK;
}
int shimRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    return real(f)->pMethods->xRead(real(f), buffer, amount, offset);
}
int shimWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    return real(f)->pMethods->xWrite(real(f), buffer, amount, offset);
}
int shimTruncate(sqlite3_file* f, sqlite3_int64 size) {
    return real(f)->pMethods->xTruncate(real(f), size);
}
int shimSync(sqlite3_file* f, int flags) {
    slowSync();
    if (shim(f)->folderPending) {
        shim(f)->folderPending = false;
        slowSync();
    }
    if (shim(f)->companion)
        ++companionCount;
    return real(f)->pMethods->xSync(real(f), flags);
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

bool endsWith(const std::string& text, const char* tail) {
    const std::size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

int shimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* s = shim(file);
    s->base.pMethods = nullptr;
    s->real = reinterpret_cast<sqlite3_file*>(s + 1);
    std::memset(s->real, 0, static_cast<std::size_t>(realVfs->szOsFile));
    const std::string path = name ? name : "";
    s->companion = endsWith(path, ".edt");
    s->folderPending = (flags & SQLITE_OPEN_CREATE) &&
                       (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_SUPER_JOURNAL));
    const int rc = realVfs->xOpen(realVfs, name, s->real, flags, outFlags);
    if (s->real->pMethods)
        s->base.pMethods = &shimMethods;
    return rc;
}

int shimDelete(sqlite3_vfs*, const char* name, int syncDir) {
    if (syncDir)
        slowSync();
    return realVfs->xDelete(realVfs, name, syncDir);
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

void SlowSyncVfs::install() {
    if (realVfs)
        return;
    realVfs = sqlite3_vfs_find(nullptr);
    std::memset(&shimVfs, 0, sizeof shimVfs);
    shimVfs.iVersion = 2;
    shimVfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + realVfs->szOsFile;
    shimVfs.mxPathname = realVfs->mxPathname;
    shimVfs.zName = "ledgerleaf-slow-sync";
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

void SlowSyncVfs::setDelay(std::chrono::milliseconds d) {
    delay = d;
}

void SlowSyncVfs::reset() {
    syncCount = 0;
    companionCount = 0;
}

int SlowSyncVfs::syncs() {
    return syncCount;
}

int SlowSyncVfs::companionSyncs() {
    return companionCount;
}

}  // namespace ledgerleaf::bench
