/*
 * Implements the program's small file operations for Windows and POSIX behind one set of functions
 * that report failure in their results. Whole-file writes go to a random temporary sibling created
 * exclusively, are flushed, and then are renamed over the target; on POSIX the folder is synced
 * after the rename. Copies stream in fixed pieces and flush the destination. Bounded reads ask for
 * at most one byte beyond their limit, so an oversized file is noticed without being read whole.
 * On Windows, opens, moves and deletes run inside a retry loop that waits out another program's
 * sharing locks.
 */
#include "platform/file_system.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <random>
#include <system_error>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#endif

namespace ledgerleaf {

namespace fs = std::filesystem;

namespace {

// The piece of a file a copy holds in memory at a time.
constexpr std::size_t kCopyChunk = 1 << 20;

#ifdef _WIN32

// Another program that has a file of the diary open without sharing it (a sync client, a virus
// scanner) makes opening, replacing or deleting that file fail for a moment with a sharing or
// lock violation; replacing or deleting a file that is open without delete sharing fails with
// "access denied" instead. Such failures are tried again for a short, bounded time before they
// count.
constexpr ULONGLONG kSharingRetryMilliseconds = 2500;

enum class Retry { OnSharingFailure, OnSharingFailureOrAccessDenied };

bool isPassing(DWORD error, Retry retry) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
           (retry == Retry::OnSharingFailureOrAccessDenied && error == ERROR_ACCESS_DENIED);
}

// Runs `attempt` (true on success, otherwise GetLastError tells why) until it succeeds, fails
// for another reason, or the time is up. GetLastError afterwards is the last attempt's.
template <typename Attempt>
bool retryWhileHeld(Retry retry, Attempt attempt) {
    const ULONGLONG start = GetTickCount64();
    DWORD pause = 10;
    for (;;) {
        if (attempt())
            return true;
        const DWORD error = GetLastError();
        // Only passing errors are retried, and only until 2500 ms have gone since the first
        // attempt; the saved code is set again so the caller's GetLastError reads the attempt's
        // code.
        if (!isPassing(error, retry) || GetTickCount64() - start >= kSharingRetryMilliseconds) {
            SetLastError(error);
            return false;
        }
        Sleep(pause);
        // Pauses double from 10 ms and then stay at 100 ms: 10, 20, 40, 80, 100, 100 and so on.
        pause = std::min<DWORD>(pause * 2, 100);
    }
}

HANDLE openForReading(const fs::path& path) {
    HANDLE file = INVALID_HANDLE_VALUE;
    // The loop's own result is not needed: a failed open leaves `file` as INVALID_HANDLE_VALUE,
    // which the caller checks.
    retryWhileHeld(Retry::OnSharingFailure, [&] {
        file = CreateFileW(path.c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        return file != INVALID_HANDLE_VALUE;
    });
    return file;
}

// The content of a file, nothing when it holds more than `maxBytes` (at most one byte more is
// read to tell).
std::optional<std::string> readAll(const fs::path& path, std::uintmax_t maxBytes) {
    HANDLE file = openForReading(path);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::string bytes;
    char buffer[65536];
    // Only disk files are read, so a pipe or a device cannot make the loop wait or run without
    // end.
    bool ok = GetFileType(file) == FILE_TYPE_DISK;
    while (ok) {
        const std::uintmax_t room = maxBytes - std::min<std::uintmax_t>(maxBytes, bytes.size());
        // With maxBytes 100000, room is 100000 and a full 65536 bytes are asked for; then room is
        // 34464 and 34465 bytes are asked for, so a longer file shows as a read larger than room.
        // With the largest maxBytes, as readWholeFile passes, room stays above the buffer size.
        const DWORD wanted = static_cast<DWORD>(room >= sizeof buffer ? sizeof buffer : room + 1);
        DWORD read = 0;
        if (!ReadFile(file, buffer, wanted, &read, nullptr)) {
            ok = false;
            break;
        }
        if (read == 0)
            break;
        if (read > room) {
            ok = false;
            break;
        }
        bytes.append(buffer, read);
    }
    CloseHandle(file);
    if (!ok)
        return std::nullopt;
    return bytes;
}

bool copyChunked(const fs::path& from, const fs::path& to) {
    HANDLE in = openForReading(from);
    if (in == INVALID_HANDLE_VALUE)
        return false;
    HANDLE out = INVALID_HANDLE_VALUE;
    retryWhileHeld(Retry::OnSharingFailure, [&] {
        // The destination is opened without sharing and is created or truncated in place.
        out = CreateFileW(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
        return out != INVALID_HANDLE_VALUE;
    });
    // A destination that could not be opened, or a source that is no disk file, skips the loop and
    // yields false.
    bool ok = out != INVALID_HANDLE_VALUE && GetFileType(in) == FILE_TYPE_DISK;
    std::vector<char> buffer(kCopyChunk);
    while (ok) {
        DWORD read = 0;
        if (!ReadFile(in, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) {
            ok = false;
            break;
        }
        if (read == 0)
            break;
        DWORD done = 0;
        while (ok && done < read) {
            DWORD written = 0;
            ok =
                WriteFile(out, buffer.data() + done, read - done, &written, nullptr) && written > 0;
            done += written;
        }
    }
    CloseHandle(in);
    if (out != INVALID_HANDLE_VALUE) {
        // The destination is flushed only after a complete copy, and it is closed in every case.
        ok = ok && FlushFileBuffers(out);
        ok = CloseHandle(out) && ok;
    }
    return ok;
}

bool writeAndFlush(const fs::path& temp, std::string_view bytes) {
    // CREATE_NEW fails when the temporary name exists, so a clash with another file becomes a
    // failure rather than an overwrite.
    HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        // WriteFile takes a DWORD count, so large contents go out in pieces of at most 1 GiB.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 30));
        DWORD written = 0;
        ok = WriteFile(file, bytes.data() + done, chunk, &written, nullptr) && written > 0;
        done += written;
    }
    ok = ok && FlushFileBuffers(file);
    ok = CloseHandle(file) && ok;
    return ok;
}

bool moveFile(const fs::path& from, const fs::path& to, DWORD flags) {
    return retryWhileHeld(Retry::OnSharingFailureOrAccessDenied,
                          [&] { return MoveFileExW(from.c_str(), to.c_str(), flags) != 0; });
}

bool replaceWith(const fs::path& temp, const fs::path& path) {
    // MOVEFILE_WRITE_THROUGH makes the call return only after the move is on the disk.
    return moveFile(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

#else

bool writeAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A short write advances `done` and the rest is written next; an interrupted write is
        // tried again.
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

bool writeAndFlush(const fs::path& temp, std::string_view bytes, mode_t mode) {
    // O_EXCL gives the same rule as CREATE_NEW on Windows: an existing temporary name makes this
    // fail.
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    // The result of close is checked as well, and its failure fails the write.
    bool ok = writeAll(fd, bytes) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    return ok;
}

// A regular file opened for reading; -1 for anything else (a pipe would block, a device never
// end).
int openRegularForReading(const fs::path& path) {
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; the fstat check then rejects
    // it along with any other non-regular file.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

// Reads up to `size` bytes; fewer only at the end of the file; -1 on failure.
ssize_t readSome(int fd, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = read(fd, buffer, size);
        if (got < 0 && errno == EINTR)
            continue;
        return got;
    }
}

bool copyChunked(const fs::path& from, const fs::path& to) {
    const int in = openRegularForReading(from);
    if (in < 0)
        return false;
    // 0644 applies only when the copy creates `to`; an existing file is truncated and keeps its
    // permissions.
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = out >= 0;
    std::vector<char> buffer(kCopyChunk);
    while (ok) {
        const ssize_t got = readSome(in, buffer.data(), buffer.size());
        // Zero from readSome marks the end of the source; a negative result is a read failure.
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        ok = writeAll(out, std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    }
    close(in);
    if (out >= 0) {
        ok = ok && fsync(out) == 0;
        ok = close(out) == 0 && ok;
    }
    return ok;
}

// Makes a rename inside `folder` durable.
void syncFolder(const fs::path& folder) {
    // An empty folder, the parent of a bare file name, means the current folder.
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

bool replaceWith(const fs::path& temp, const fs::path& path) {
    if (std::rename(temp.c_str(), path.c_str()) != 0)
        return false;
    // The parent folder is synced so the new name survives a crash.
    syncFolder(path.parent_path());
    return true;
}

#endif

}  // namespace

bool pathExists(const fs::path& path) {
    std::error_code error;
    // The error_code overload keeps this from throwing; an error makes the answer false.
    return fs::exists(path, error);
}

std::optional<std::uintmax_t> fileSize(const fs::path& path) {
    std::error_code error;
    // A missing path, a folder or an error all yield nothing here.
    if (!fs::is_regular_file(path, error))
        return std::nullopt;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error)
        return std::nullopt;
    return size;
}

std::optional<std::string> readWholeFile(const fs::path& path) {
    std::error_code error;
    if (fs::is_directory(path, error))
        return std::nullopt;
#ifdef _WIN32
    // Windows has only the bounded reader, so the largest value stands for no limit.
    return readAll(path, std::numeric_limits<std::uintmax_t>::max());
#else
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes;
    char buffer[65536];
    // The last read comes up short and sets failbit, but gcount still counts its bytes, so they
    // are appended before the loop ends.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    }
    // Only bad() marks a real read error; end of file and the short last read are expected.
    if (in.bad())
        return std::nullopt;
    return bytes;
#endif
}

std::optional<std::string> readFileUpTo(const fs::path& path, std::uintmax_t maxBytes) {
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return std::nullopt;
#ifdef _WIN32
    return readAll(path, maxBytes);
#else
    const int fd = openRegularForReading(path);
    if (fd < 0)
        return std::nullopt;
    std::string bytes;
    char buffer[65536];
    bool ok = true;
    for (;;) {
        // The same bounded scheme as the Windows reader: at most room + 1 bytes are asked for, so
        // a file over maxBytes shows as a read larger than room.
        const std::uintmax_t room = maxBytes - std::min<std::uintmax_t>(maxBytes, bytes.size());
        const auto wanted =
            static_cast<std::size_t>(room >= sizeof buffer ? sizeof buffer : room + 1);
        const ssize_t got = readSome(fd, buffer, wanted);
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        if (static_cast<std::uintmax_t>(got) > room) {
            ok = false;
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    if (!ok)
        return std::nullopt;
    return bytes;
#endif
}

bool copyFileDurably(const fs::path& from, const fs::path& to) {
    std::error_code error;
    if (!fs::is_regular_file(from, error))
        return false;
    if (copyChunked(from, to))
        return true;
    // copyChunked truncates `to` in place, so on failure it is removed.
    fs::remove(to, error);
    return false;
}

fs::path temporarySibling(const fs::path& path, std::string_view tag) {
    // Each thread seeds its own generator once, so threads draw names without sharing state.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string suffix(tag);
    std::uint64_t bits = random();
    // Twelve hex digits take the low 48 bits of one draw, lowest digit first; for diary.ini the
    // name is diary.ini.tmp- followed by those digits.
    for (int i = 0; i < 12; ++i, bits >>= 4)
        suffix += kHex[bits & 15];
    fs::path temp = path;
    // The suffix is appended to the whole name, folder kept, so the temporary file lands beside
    // the target and the later rename stays in that folder.
    temp += fs::path(suffix);
    return temp;
}

bool writeWholeFile(const fs::path& path, std::string_view bytes) {
    std::error_code error;
    if (fs::is_directory(path, error))
        return false;
    const fs::path temp = temporarySibling(path);
#ifdef _WIN32
    bool ok = writeAndFlush(temp, bytes);
#else
    // A replaced file keeps its permissions; a new one gets the usual ones.
    struct stat info {};
    // 07777 keeps every permission bit, setuid, setgid and sticky included; the 0666 of a new file
    // is reduced by the process umask when open creates it.
    const mode_t mode = stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0666;
    bool ok = writeAndFlush(temp, bytes, mode);
#endif
    ok = ok && replaceWith(temp, path);
    // After a successful rename the temporary name is gone; on any failure it is removed so no
    // temporary file is left.
    if (!ok)
        fs::remove(temp, error);
    return ok;
}

bool renameNoReplace(const fs::path& from, const fs::path& to) {
#ifdef _WIN32
    // Without MOVEFILE_REPLACE_EXISTING the move fails when `to` exists.
    return moveFile(from, to, MOVEFILE_WRITE_THROUGH);
#else
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        syncFolder(to.parent_path());
        return true;
    }
    // EINVAL, ENOSYS and ENOTSUP mean the kernel or file system lacks the flag, so the fallback
    // below runs; any other error, EEXIST included, is final.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
#endif
    // The file system cannot refuse the replacement itself. A file is linked under the new name
    // (which fails when the name exists) and then unlinked under the old one; a folder is
    // renamed after a check.
    struct stat info {};
    // lstat is used so a symbolic link is moved as itself, not judged by its target.
    if (lstat(from.c_str(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode)) {
        // link fails with EEXIST when `to` exists; any other link failure falls through to the
        // check-and-rename path below.
        if (link(from.c_str(), to.c_str()) != 0) {
            if (errno == EEXIST)
                return false;
        } else {
            if (unlink(from.c_str()) != 0) {
                // When the old name cannot be unlinked, the new link is removed, so the file stays
                // only under `from`.
                unlink(to.c_str());
                return false;
            }
            syncFolder(to.parent_path());
            return true;
        }
    }
    struct stat target {};
    // The rename goes ahead only when lstat reports ENOENT for `to`; an existing entry or any
    // other error refuses it.
    if (lstat(to.c_str(), &target) == 0 || errno != ENOENT)
        return false;
    if (std::rename(from.c_str(), to.c_str()) != 0)
        return false;
    syncFolder(to.parent_path());
    return true;
#endif
}

bool deleteFile(const fs::path& path) {
    std::error_code error;
    // symlink_status checks a link as itself, not by its target, so a link to nothing still counts
    // as existing.
    const fs::file_status status = fs::symlink_status(path, error);
    if (error || !fs::exists(status) || fs::is_directory(status))
        return false;
#ifdef _WIN32
    return retryWhileHeld(Retry::OnSharingFailureOrAccessDenied,
                          [&] { return DeleteFileW(path.c_str()) != 0; });
#else
    // fs::remove returns false when nothing was removed.
    return fs::remove(path, error) && !error;
#endif
}

bool replaceFile(const fs::path& from, const fs::path& to) {
    std::error_code error;
    // Either side being a folder refuses the rename, so a folder is never replaced and never moved
    // over a file.
    if (fs::is_directory(from, error) || fs::is_directory(to, error))
        return false;
    return replaceWith(from, to);
}

bool createFolder(const fs::path& path) {
    std::error_code error;
    // create_directory returns false without an error when the name exists, which is reported as
    // failure; a missing parent sets `error`.
    return fs::create_directory(path, error) && !error;
}

}  // namespace ledgerleaf
