/*
 * Reads what a table pair is on disk now: each file's identity and the change counter from its
 * SQLite header, for comparison with the state taken after this program's own last write.
 */
#include "store/pair_on_disk.h"

#include <fstream>

#include "store/table_format.h"

namespace ledgerleaf {

std::optional<std::uint32_t> sqliteChangeCounter(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    unsigned char bytes[4] = {};
    // A file shorter than 28 bytes gives nothing rather than a counter of zero.
    if (!in.seekg(24) || !in.read(reinterpret_cast<char*>(bytes), 4))
        return std::nullopt;
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

PairOnDisk pairOnDisk(const std::filesystem::path& tableFile) {
    const std::filesystem::path companion = companionPath(tableFile);
    PairOnDisk state;
    state.table = fileIdentity(tableFile);
    state.companion = fileIdentity(companion);
    state.tableCounter = sqliteChangeCounter(tableFile);
    state.companionCounter = sqliteChangeCounter(companion);
    return state;
}

}  // namespace ledgerleaf
