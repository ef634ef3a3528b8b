#pragma once

#include <filesystem>

namespace ledgerleaf {

// Whether a file holds holes the system never wrote to disk (a sparse file): its size then says
// nothing of what it holds. Windows: the file carries the sparse attribute; elsewhere: far
// fewer blocks are allocated than its size needs. False when the file cannot be looked at.
bool isSparseFile(const std::filesystem::path& path);

}  // namespace ledgerleaf
