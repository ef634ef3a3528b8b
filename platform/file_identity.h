#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace ledgerleaf {

// What tells one file from another, and one state of a file from the next, without reading it:
// the volume and the file's number on it (a file renamed over the name has another number),
// its size and its last write time. A file rewritten in place keeps its number but (almost
// always) changes size or time.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    std::uint64_t size = 0;
    // The last write time in the system's own unit (nanoseconds on POSIX, 100 ns on Windows).
    std::int64_t written = 0;

    // The same file on disk, whatever happened to its content.
    bool sameFile(const FileIdentity& other) const {
        return volume == other.volume && index == other.index;
    }
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file at `path`; nothing when it is missing or cannot be asked.
// On Windows through GetFileInformationByHandle (volume serial number and file index), opened
// for no access and sharing everything, so it never disturbs another program.
[[nodiscard]] std::optional<FileIdentity> fileIdentity(const std::filesystem::path& path);

}  // namespace ledgerleaf
