#pragma once

#include <sqlite3.h>

#include <functional>
#include <string>

namespace ledgerleaf::test {

// What a test's VFS does around the calls it forwards to the VFS that was the default before
// it. Every hook is optional. A `before…` hook that returns a SQLite error code fails the call
// with that code without forwarding it; SQLITE_OK lets it through. `file` is the name SQLite
// opened the file with (empty for its nameless temporary files).
struct VfsHooks {
    std::function<int(const std::string& file, int flags)> beforeOpen;
    std::function<int(const std::string& file)> beforeWrite;
    std::function<int(const std::string& file)> beforeTruncate;
    std::function<int(const std::string& file, int flags)> beforeSync;
    std::function<void(const std::string& file)> afterSync;  // only after a sync that succeeded
    std::function<int(const std::string& file, int syncFolder)> beforeDelete;
    std::function<void(const std::string& file, int syncFolder)> afterDelete;  // after success
};

// A SQLite VFS that passes every call through to the previous default VFS, with hooks around
// the calls that change the disk. Installing it makes it the default, so the code under test
// uses it without knowing. It lives for the rest of the process (SQLite keeps a pointer to it);
// test and benchmark code only.
class ForwardingVfs {
  public:
    // Registers a VFS named `name` as the default once; later calls with the same name return
    // the one already installed and ignore `hooks`.
    static ForwardingVfs& install(const char* name, VfsHooks hooks);

    const VfsHooks& hooks() const { return hooks_; }
    sqlite3_vfs* underlying() const { return underlying_; }

  private:
    ForwardingVfs(const char* name, VfsHooks hooks);

    VfsHooks hooks_;
    sqlite3_vfs* underlying_;
    sqlite3_vfs vfs_;
    std::string name_;
};

}  // namespace ledgerleaf::test
