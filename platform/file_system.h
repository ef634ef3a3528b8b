#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ledgerleaf {

// Small file-system operations of the program. Paths are std::filesystem paths (build them
// from UTF-8 with pathFromUtf8, so Chinese names work everywhere). No function throws; each
// reports failure in its result.
//
// On Windows another program that has a file open without sharing it (a sync client, a virus
// scanner) can make reading, replacing, renaming or deleting it fail for a moment; these
// functions then try again for a short, bounded time (a few seconds) before they fail.

// True when a file or a folder of that name exists.
bool pathExists(const std::filesystem::path& path);

// The size of a regular file in bytes; nothing when it does not exist or is not a file.
std::optional<std::uintmax_t> fileSize(const std::filesystem::path& path);

// The whole content of a file; nothing when it cannot be read.
std::optional<std::string> readWholeFile(const std::filesystem::path& path);

// The content of a regular file of at most `maxBytes` bytes; nothing when it cannot be read,
// is no regular file (a pipe or a device is never read), or is larger: at most `maxBytes` + 1
// bytes are ever read, so a huge or growing file costs no more than that.
std::optional<std::string> readFileUpTo(const std::filesystem::path& path, std::uintmax_t maxBytes);

// Copies the regular file `from` to `to` (created, or replaced in place) a piece at a time,
// never holding the whole file in memory, and flushes the copy to the disk. False on any
// failure; a partial `to` is then removed.
bool copyFileDurably(const std::filesystem::path& from, const std::filesystem::path& to);

// A name for a temporary file beside `path` ("NAME<tag>" and twelve random hex digits) that
// no other writer picks by chance.
std::filesystem::path temporarySibling(const std::filesystem::path& path,
                                       std::string_view tag = ".tmp-");

// Creates or replaces the file with `bytes`. The bytes go to a temporary file in the same
// folder, are flushed to the disk and then take the place of the old file in one rename, so
// the file holds either the old or the new content at every moment, even after a crash.
// False on any failure; the old file is then unchanged.
bool writeWholeFile(const std::filesystem::path& path, std::string_view bytes);

// Renames `from` to `to` only when `to` does not exist; never replaces anything. Atomic where
// the system allows it (renameat2 with RENAME_NOREPLACE on Linux, MoveFileExW on Windows).
bool renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// Renames the file `from` to `to`, replacing a file `to` in one step (never a folder). Atomic
// where the system allows it. False on any failure; both files are then unchanged.
bool replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);

// Deletes a file (not a folder). False when it does not exist or cannot be deleted.
bool deleteFile(const std::filesystem::path& path);

// Creates one folder; its parent must exist. False when a file or folder of that name exists
// already or the folder cannot be created.
bool createFolder(const std::filesystem::path& path);

}  // namespace ledgerleaf
