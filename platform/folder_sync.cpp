#include "platform/folder_sync.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace ledgerleaf {

bool syncFolder(const std::filesystem::path& folder) {
#ifdef _WIN32
    // NTFS and FAT journal or write through folder entries on their own; a folder handle
    // cannot be flushed without backup privileges.
    (void)folder;
    return true;
#else
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
#endif
}

}  // namespace ledgerleaf
