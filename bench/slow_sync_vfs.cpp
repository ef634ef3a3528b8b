/*
 * Wraps SQLite file access through forwarding hooks so that each sync sleeps for a set delay and
 * is counted. The delay, the counters and the set of pending journals live in file-level globals
 * that the static methods share. Call install first, then setDelay, then reset before the span to
 * be measured, then read syncs and companionSyncs.
 */
#include "bench/slow_sync_vfs.h"

#include <sqlite3.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>

#include "forwarding_vfs.h"

namespace ledgerleaf::bench {

namespace {

std::chrono::milliseconds delay{0};
int syncCount = 0;
int companionCount = 0;
// Journals opened with create: their first sync also syncs the folder.
std::set<std::string> folderPending;

// A created journal's first sync calls this twice, so its folder sync counts and sleeps as a sync
// of its own.
void slowSync() {
    ++syncCount;
    if (delay.count() > 0)
        std::this_thread::sleep_for(delay);
}

bool endsWith(const std::string& text, const char* tail) {
    const std::size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

}  // namespace

void SlowSyncVfs::install() {
    test::VfsHooks hooks;
    hooks.beforeOpen = [](const std::string& file, int flags) {
        if ((flags & SQLITE_OPEN_CREATE) &&
            (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_SUPER_JOURNAL)))
            folderPending.insert(file);
        return SQLITE_OK;
    };
    hooks.beforeSync = [](const std::string& file, int) {
        slowSync();
        // erase returns 1 only once per create-open, so that journal gets exactly one extra
        // delayed sync.
        if (folderPending.erase(file))
            slowSync();
        if (endsWith(file, ".edt"))
            ++companionCount;
        return SQLITE_OK;
    };
    hooks.beforeDelete = [](const std::string&, int syncFolder) {
        // A delete that asks for a folder sync costs one more sync.
        if (syncFolder)
            slowSync();
        return SQLITE_OK;
    };
    test::ForwardingVfs::install("ledgerleaf-slow-sync", std::move(hooks));
}

void SlowSyncVfs::setDelay(std::chrono::milliseconds d) {
    delay = d;
}

// Leaves the delay and the pending journals as they are.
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
