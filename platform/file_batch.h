#pragma once

#include <filesystem>
#include <string_view>
#include <thread>
#include <vector>

namespace ledgerleaf {

// Many files written as copies (the export's picture files): each write puts the whole file
// in place at once (a temporary file beside it renamed over the name, so a file of that name
// is replaced whole or not at all), but nothing is flushed to the disk file by file. The
// flushing of every written file and of their folders is done once at the end, on a thread of
// its own, so it runs beside whatever the caller does meanwhile. Losing such copies to a power
// cut before the end loses nothing of the diary.
//
// No function throws. The object must not be destroyed while a flush it started is running;
// the destructor waits for it.
class FileBatch {
  public:
    FileBatch() = default;
    ~FileBatch();
    FileBatch(const FileBatch&) = delete;
    FileBatch& operator=(const FileBatch&) = delete;

    // Creates or replaces `path` with `bytes`, unflushed; false on any failure (the old file is
    // then unchanged and no temporary file is left), and after the flush was started.
    bool write(const std::filesystem::path& path, std::string_view bytes);

    // Starts flushing every file written so far, then their folders, on a thread of its own.
    void startFlush();
    // Waits for the flush (starting it when it was not started); false when a file or folder
    // could not be flushed.
    bool waitFlushed();

  private:
    std::vector<std::filesystem::path> written_;
    std::thread flusher_;
    bool flushStarted_ = false;
    bool flushed_ = true;
};

}  // namespace ledgerleaf
