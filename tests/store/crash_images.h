#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ledgerleaf::test {

// The files of a folder (name -> bytes) as a crash at one moment leaves them: a killed process
// keeps what it wrote, so the image is simply what the files hold at that moment.
using FolderImage = std::map<std::string, std::string>;

// Runs `operation` with the files of `dir` imaged just before every sync SQLite makes (through
// FaultVfs), and once more after it: a kill at any sync point is one of these images.
std::vector<FolderImage> imagesAtEverySync(const std::filesystem::path& dir,
                                           const std::function<void()>& operation);

// Replaces the files of `dir` by the image. The folder must be the one the image was taken
// in: a journal names its super-journal by its full path.
void restoreImage(const std::filesystem::path& dir, const FolderImage& image);

// The regular files of a folder as they are now.
FolderImage imageOf(const std::filesystem::path& dir);

// Whether the image holds a hot rollback journal: one whose header has been written, so that
// SQLite must play it back before the file can be read. (A journal whose header is still zero
// was never synced; the file it belongs to was not touched yet, and SQLite ignores it.)
bool holdsHotJournal(const FolderImage& image);

}  // namespace ledgerleaf::test
