#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/file_identity.h"

namespace ledgerleaf {

// Shown when the files of an open table were replaced or rewritten by another program since
// this program last wrote them; nothing is written over them.
inline constexpr const char* kChangedOutside = "数据库文件已被其他程序更换或改写";

// What the two files of a table pair are at one moment: each file's identity (volume, number,
// size, write time) and SQLite's change counter from its header, which every commit that
// writes the file raises. Taken when a table is opened and after each of this program's own
// writes; a state that differs before the next write means that something else changed or
// replaced the files meanwhile.
struct PairOnDisk {
    std::optional<FileIdentity> table;
    std::optional<FileIdentity> companion;
    std::optional<std::uint32_t> tableCounter;
    std::optional<std::uint32_t> companionCounter;
    bool operator==(const PairOnDisk&) const = default;
};

// The state of the pair `tableFile` (NAME.edb) and its companion, as they are on disk now.
[[nodiscard]] PairOnDisk pairOnDisk(const std::filesystem::path& tableFile);

// SQLite's file change counter (bytes 24..27 of the header, big-endian); nothing when the file
// cannot be read that far.
[[nodiscard]] std::optional<std::uint32_t> sqliteChangeCounter(const std::filesystem::path& file);

}  // namespace ledgerleaf
