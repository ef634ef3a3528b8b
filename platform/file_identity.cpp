/*
 * Reads a file's identity from the system without reading its content: on Windows from a handle
 * opened with no access rights, on POSIX from stat, which follows symbolic links. Every failure
 * yields nothing.
 */
#include "platform/file_identity.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace ledgerleaf {

#ifdef _WIN32

std::optional<FileIdentity> fileIdentity(const std::filesystem::path& path) {
    // FILE_FLAG_BACKUP_SEMANTICS lets the same call open a folder as well as a file.
    HANDLE file =
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const BOOL ok = GetFileInformationByHandle(file, &info);
    // The handle is closed before `ok` is checked, so no return path leaks it.
    CloseHandle(file);
    if (!ok)
        return std::nullopt;
    FileIdentity id;
    id.volume = info.dwVolumeSerialNumber;
    // High and low halves join into one 64-bit value: high 1 and low 5 give 4294967301.
    id.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    id.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    id.written = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
        info.ftLastWriteTime.dwLowDateTime);
    return id;
}

#else

std::optional<FileIdentity> fileIdentity(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    FileIdentity id;
    id.volume = static_cast<std::uint64_t>(st.st_dev);
    id.index = static_cast<std::uint64_t>(st.st_ino);
    id.size = static_cast<std::uint64_t>(st.st_size);
    // Seconds and nanoseconds join into one count of nanoseconds: 2 s and 500 ns give 2000000500.
    id.written = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return id;
}

#endif

}  // namespace ledgerleaf
