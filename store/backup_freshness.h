#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace ledgerleaf {

// The file change counters the database keeps in the header of both files of a pair: each
// committed change raises the counter of every file it wrote. Two readings that differ mean
// the pair was written between them; equal readings mean it was not. Read from the files
// themselves (the header's first page), so it works while the pair is open elsewhere.
struct PairWriteCount {
    std::uint32_t table = 0;
    std::uint32_t companion = 0;
    bool operator==(const PairWriteCount&) const = default;
};

// Nothing when either file cannot be read or is no database.
std::optional<PairWriteCount> readPairWriteCount(const std::filesystem::path& tableFile);

}  // namespace ledgerleaf
