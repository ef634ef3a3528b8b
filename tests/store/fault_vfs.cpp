/*
 * Wraps SQLite file I/O in a forwarding VFS whose hooks, between arm(n) and disarm(), number each
 * write and sync in one sequence and turn the nth into SQLITE_IOERR_WRITE or SQLITE_IOERR_FSYNC.
 * All state is file-static and shared by every connection in the process, and fired() and count()
 * read it after the run.
 */
#include "fault_vfs.h"

#include <sqlite3.h>

#include <string>

#include "forwarding_vfs.h"

namespace ledgerleaf::test {

namespace {

bool counting = false;
int failAt = 0;
int seen = 0;
bool hasFired = false;
std::function<void()> syncHook;

// True when this write or sync is the one to fail.
bool nextFails() {
    if (!counting)
        return false;
    ++seen;
    // A failAt of 0 never matches, so it only counts; operations after the nth pass, so each arm
    // delivers at most one fault.
    if (failAt > 0 && seen == failAt) {
        hasFired = true;
        return true;
    }
    return false;
}

}  // namespace

void FaultVfs::install() {
    VfsHooks hooks;
    hooks.beforeWrite = [](const std::string&) {
        return nextFails() ? SQLITE_IOERR_WRITE : SQLITE_OK;
    };
    hooks.beforeSync = [](const std::string&, int) {
        if (syncHook)
            syncHook();
        return nextFails() ? SQLITE_IOERR_FSYNC : SQLITE_OK;
    };
    ForwardingVfs::install("ledgerleaf-fault", std::move(hooks));
}

void FaultVfs::arm(int n) {
    failAt = n;
    seen = 0;
    hasFired = false;
    counting = true;
}

void FaultVfs::disarm() {
    counting = false;
}

int FaultVfs::count() {
    return seen;
}

bool FaultVfs::fired() {
    return hasFired;
}

void FaultVfs::onSync(std::function<void()> hook) {
    syncHook = std::move(hook);
}

}  // namespace ledgerleaf::test
