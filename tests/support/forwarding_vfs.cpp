/*
 * Implements ForwardingVfs, a SQLite VFS that becomes the default and passes each call to the VFS
 * that was the default when it was built. It runs the test's hooks before opens, writes,
 * truncates, syncs and deletes, and after syncs and deletes that succeeded. Each file SQLite opens
 * through it is one block: a ForwardedFile header followed by the underlying VFS's own file, so
 * szOsFile is the sum of the two sizes. vfsOpen fills the header, and every file method reaches
 * the real file through it. install keeps one instance per name for the rest of the process.
 */
#include "forwarding_vfs.h"

#include <cstring>
#include <map>
#include <memory>

namespace ledgerleaf::test {

namespace {

// A file of the forwarding VFS: its owner, its name and, right behind it in the same block,
// the underlying VFS's own file.
struct ForwardedFile {
    // Must stay the first member: SQLite hands out a pointer to it, and forwarded() casts that
    // pointer to the whole struct.
    sqlite3_file base;
    // Points just past this struct, into the same block SQLite allocated.
    sqlite3_file* real;
    ForwardingVfs* owner;
    // A heap copy owned by the file, allocated in vfsOpen and deleted in fileClose.
    std::string* name;
};

// This cast is valid only because base is the first member and SQLite allocates szOsFile bytes for
// each file.
ForwardedFile* forwarded(sqlite3_file* f) {
    return reinterpret_cast<ForwardedFile*>(f);
}
sqlite3_file* real(sqlite3_file* f) {
    return forwarded(f)->real;
}
const VfsHooks& hooksOf(sqlite3_file* f) {
    return forwarded(f)->owner->hooks();
}
const std::string& nameOf(sqlite3_file* f) {
    return *forwarded(f)->name;
}
ForwardingVfs& ownerOf(sqlite3_vfs* vfs) {
    return *static_cast<ForwardingVfs*>(vfs->pAppData);
}

int fileClose(sqlite3_file* f) {
    // Closes the real file only when its open installed methods, then frees the name that vfsOpen
    // allocated.
    const int rc = real(f)->pMethods ? real(f)->pMethods->xClose(real(f)) : SQLITE_OK;
    delete forwarded(f)->name;
    return rc;
}
int fileRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    return real(f)->pMethods->xRead(real(f), buffer, amount, offset);
}
int fileWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    // A hook that returns anything but SQLITE_OK fails the write with that code, and the data
    // never reaches the real file.
    if (const auto& hook = hooksOf(f).beforeWrite)
        if (const int rc = hook(nameOf(f)); rc != SQLITE_OK)
            return rc;
    return real(f)->pMethods->xWrite(real(f), buffer, amount, offset);
}
int fileTruncate(sqlite3_file* f, sqlite3_int64 size) {
    if (const auto& hook = hooksOf(f).beforeTruncate)
        if (const int rc = hook(nameOf(f)); rc != SQLITE_OK)
            return rc;
    return real(f)->pMethods->xTruncate(real(f), size);
}
int fileSync(sqlite3_file* f, int flags) {
    if (const auto& hook = hooksOf(f).beforeSync)
        if (const int rc = hook(nameOf(f), flags); rc != SQLITE_OK)
            return rc;
    const int rc = real(f)->pMethods->xSync(real(f), flags);
    // afterSync runs only when the real sync succeeded; a refused or failed sync skips it.
    if (rc == SQLITE_OK && hooksOf(f).afterSync)
        hooksOf(f).afterSync(nameOf(f));
    return rc;
}
int fileSize(sqlite3_file* f, sqlite3_int64* size) {
    return real(f)->pMethods->xFileSize(real(f), size);
}
int fileLock(sqlite3_file* f, int level) {
    return real(f)->pMethods->xLock(real(f), level);
}
int fileUnlock(sqlite3_file* f, int level) {
    return real(f)->pMethods->xUnlock(real(f), level);
}
int fileCheckReservedLock(sqlite3_file* f, int* out) {
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int fileControl(sqlite3_file* f, int op, void* arg) {
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int fileSectorSize(sqlite3_file* f) {
    return real(f)->pMethods->xSectorSize(real(f));
}
int fileDeviceCharacteristics(sqlite3_file* f) {
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}

// Version 1 methods: rollback-journal files need neither shared memory nor memory mapping.
const sqlite3_io_methods kFileMethods = {
    1,
    fileClose,
    fileRead,
    fileWrite,
    fileTruncate,
    fileSync,
    fileSize,
    fileLock,
    fileUnlock,
    fileCheckReservedLock,
    fileControl,
    fileSectorSize,
    fileDeviceCharacteristics,
};

int vfsOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    ForwardingVfs& owner = ownerOf(vfs);
    sqlite3_vfs* under = owner.underlying();
    auto* f = forwarded(file);
    // base.pMethods stays null until the real open installs methods, so SQLite calls no close on a
    // file that never opened.
    f->base.pMethods = nullptr;
    // f + 1 is the first byte after the header, which is the space szOsFile reserves for the
    // underlying file.
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    // Zeroing the real file first lets the pMethods test below tell whether the underlying open
    // set it.
    std::memset(f->real, 0, static_cast<std::size_t>(under->szOsFile));
    // SQLite passes a null name for its temporary files, so hooks see an empty string for them.
    const std::string path = name ? name : "";
    if (const auto& hook = owner.hooks().beforeOpen)
        if (const int rc = hook(path, flags); rc != SQLITE_OK)
            return rc;
    const int rc = under->xOpen(under, name, f->real, flags, outFlags);
    // The test is on pMethods rather than rc, because SQLite decides by pMethods whether to close
    // a file, and a failed open may still set it.
    if (f->real->pMethods) {
        f->owner = &owner;
        f->name = new std::string(path);
        f->base.pMethods = &kFileMethods;
    }
    return rc;
}

int vfsDelete(sqlite3_vfs* vfs, const char* name, int syncFolder) {
    ForwardingVfs& owner = ownerOf(vfs);
    if (const auto& hook = owner.hooks().beforeDelete)
        if (const int rc = hook(name, syncFolder); rc != SQLITE_OK)
            return rc;
    const int rc = owner.underlying()->xDelete(owner.underlying(), name, syncFolder);
    // afterDelete runs only when the real delete succeeded.
    if (rc == SQLITE_OK && owner.hooks().afterDelete)
        owner.hooks().afterDelete(name, syncFolder);
    return rc;
}
int vfsAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    sqlite3_vfs* under = ownerOf(vfs).underlying();
    return under->xAccess(under, name, flags, out);
}
int vfsFullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    sqlite3_vfs* under = ownerOf(vfs).underlying();
    return under->xFullPathname(under, name, size, out);
}
int vfsRandomness(sqlite3_vfs* vfs, int size, char* out) {
    sqlite3_vfs* under = ownerOf(vfs).underlying();
    return under->xRandomness(under, size, out);
}
int vfsSleep(sqlite3_vfs* vfs, int micro) {
    sqlite3_vfs* under = ownerOf(vfs).underlying();
    return under->xSleep(under, micro);
}
int vfsCurrentTime(sqlite3_vfs* vfs, double* out) {
    sqlite3_vfs* under = ownerOf(vfs).underlying();
    return under->xCurrentTime(under, out);
}
int vfsGetLastError(sqlite3_vfs* vfs, int size, char* out) {
    sqlite3_vfs* under = ownerOf(vfs).underlying();
    // The underlying VFS may leave xGetLastError unset, and 0 is returned in that case.
    return under->xGetLastError ? under->xGetLastError(under, size, out) : 0;
}
int vfsCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
    sqlite3_vfs* under = ownerOf(vfs).underlying();
    return under->xCurrentTimeInt64(under, out);
}

}  // namespace

ForwardingVfs::ForwardingVfs(const char* name, VfsHooks hooks)
    : hooks_(std::move(hooks)), underlying_(sqlite3_vfs_find(nullptr)), name_(name) {
    std::memset(&vfs_, 0, sizeof vfs_);
    // Version 2 adds xCurrentTimeInt64 to version 1; any later slots stay zeroed by the memset.
    vfs_.iVersion = 2;
    // Each file needs room for the header plus the underlying file that sits right behind it.
    vfs_.szOsFile = static_cast<int>(sizeof(ForwardedFile)) + underlying_->szOsFile;
    vfs_.mxPathname = underlying_->mxPathname;
    vfs_.zName = name_.c_str();
    vfs_.pAppData = this;
    vfs_.xOpen = vfsOpen;
    vfs_.xDelete = vfsDelete;
    vfs_.xAccess = vfsAccess;
    vfs_.xFullPathname = vfsFullPathname;
    vfs_.xRandomness = vfsRandomness;
    vfs_.xSleep = vfsSleep;
    vfs_.xCurrentTime = vfsCurrentTime;
    vfs_.xGetLastError = vfsGetLastError;
    vfs_.xCurrentTimeInt64 = vfsCurrentTimeInt64;
    // The second argument makes this VFS the default, so the code under test picks it up without
    // naming it.
    sqlite3_vfs_register(&vfs_, 1);
}

ForwardingVfs& ForwardingVfs::install(const char* name, VfsHooks hooks) {
    // Installed VFSs live as long as the process: SQLite keeps pointers to them.
    static std::map<std::string, std::unique_ptr<ForwardingVfs>> installed;
    // operator[] makes an empty slot on the first use of a name. A repeated name finds the
    // existing instance, and its hooks argument is dropped.
    auto& slot = installed[name];
    if (!slot)
        slot.reset(new ForwardingVfs(name, std::move(hooks)));
    return *slot;
}

}  // namespace ledgerleaf::test
