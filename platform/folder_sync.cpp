#include "platform/folder_sync.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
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

bool syncFile(const std::filesystem::path& file) {
#ifdef _WIN32
    // Flushing needs a handle with write access; others may go on reading and writing.
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const bool ok = FlushFileBuffers(handle) != 0;
    return CloseHandle(handle) != 0 && ok;
#else
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = fsync(fd) == 0;
    return close(fd) == 0 && ok;
#endif
}

}  // namespace ledgerleaf
