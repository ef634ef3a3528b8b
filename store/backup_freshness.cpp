/*
 * Reads each file's change counter straight from its header, with no database connection, so it
 * works while the pair is open elsewhere. changeCounter reads the first 28 bytes, checks the
 * 16-byte SQLite header text and puts bytes 24 to 27 together big-endian. readPairWriteCount reads
 * both files and gives nothing if either one fails.
 */
#include "store/backup_freshness.h"

#include <array>
#include <fstream>
#include <string_view>

#include "store/table_format.h"

namespace ledgerleaf {

namespace {

// Bytes 24 to 27 of a database file's header: its change counter, big-endian.
std::optional<std::uint32_t> changeCounter(const std::filesystem::path& file) {
    std::array<unsigned char, 28> header{};
    std::ifstream in(file, std::ios::binary);
    // A file shorter than 28 bytes fails this read and gives nothing.
    if (!in.read(reinterpret_cast<char*>(header.data()), header.size()))
        return std::nullopt;
    if (std::string_view(reinterpret_cast<const char*>(header.data()), 16) !=
        std::string_view("SQLite format 3\0", 16))
        return std::nullopt;
    // Example: bytes 00 00 01 2A give 0x12A, which is 298.
    return (std::uint32_t{header[24]} << 24) | (std::uint32_t{header[25]} << 16) |
           (std::uint32_t{header[26]} << 8) | std::uint32_t{header[27]};
}

}  // namespace

std::optional<PairWriteCount> readPairWriteCount(const std::filesystem::path& tableFile) {
    const auto table = changeCounter(tableFile);
    const auto companion = changeCounter(companionPath(tableFile));
    if (!table || !companion)
        return std::nullopt;
    return PairWriteCount{*table, *companion};
}

}  // namespace ledgerleaf
