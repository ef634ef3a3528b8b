/*
 * Writes each file through a temporary sibling that then replaces the target, and remembers every
 * path written. It then flushes those files and their folders to disk on a background thread.
 * write is refused once startFlush has run, so the list the thread reads never changes under it.
 * waitFlushed starts the flush if needed, joins the thread and gives its result, and the
 * destructor also joins the thread.
 */
#include "platform/file_batch.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "platform/file_system.h"

namespace ledgerleaf {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32

bool flushFile(const fs::path& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool ok = FlushFileBuffers(file) != 0;
    return CloseHandle(file) && ok;
}

// Windows keeps a folder's entries with the files' own metadata; there is nothing to flush.
bool flushFolder(const fs::path&) {
    return true;
}

#else

bool flushPath(const fs::path& path, int flags) {
    // An empty path, which is the parent of a bare file name, stands for the current folder.
    const int fd = open(path.empty() ? "." : path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = fsync(fd) == 0;
    // The descriptor is closed even after a failed fsync, and either failure makes the result
    // false.
    return close(fd) == 0 && ok;
}

bool flushFile(const fs::path& path) {
    return flushPath(path, O_RDONLY);
}

bool flushFolder(const fs::path& folder) {
    return flushPath(folder, O_RDONLY | O_DIRECTORY);
}

#endif

}  // namespace

FileBatch::~FileBatch() {
    if (flusher_.joinable())
        flusher_.join();
}

bool FileBatch::write(const fs::path& path, std::string_view bytes) {
    std::error_code error;
    if (flushStarted_ || fs::is_directory(path, error))
        return false;
    const fs::path temp = temporarySibling(path, ".part-");
    bool ok = false;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (out) {
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            out.close();
            ok = !out.fail();
        }
    }
    // Replacing waits out another program that has the old file open for a moment.
    ok = ok && replaceFile(temp, path);
    if (!ok) {
        (void)deleteFile(temp);  // a leftover temporary copy is harmless; the failure is reported
        return false;
    }
    written_.push_back(path);
    return true;
}

void FileBatch::startFlush() {
    if (flushStarted_)
        return;
    flushStarted_ = true;
    flusher_ = std::thread([this] {
        bool ok = true;
        std::set<fs::path> folders;
        for (const fs::path& file : written_) {
            // Every file is flushed even after an earlier one fails, because ok comes last in the
            // expression.
            ok = flushFile(file) && ok;
            folders.insert(file.parent_path());
        }
        // Each folder is flushed once, so the new names of the replaced files are made durable
        // along with their content.
        for (const fs::path& folder : folders)
            ok = flushFolder(folder) && ok;
        flushed_ = ok;
    });
}

bool FileBatch::waitFlushed() {
    startFlush();
    if (flusher_.joinable())
        flusher_.join();
    return flushed_;
}

}  // namespace ledgerleaf
