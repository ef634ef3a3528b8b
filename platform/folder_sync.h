#pragma once

#include <filesystem>

namespace ledgerleaf {

// Makes the entries of a folder (files created, renamed or removed in it) durable. True when
// done or when the system keeps folder entries durable by itself (Windows); never throws.
bool syncFolder(const std::filesystem::path& folder);

// Makes the content of a file that was written without syncing durable. False when the file
// cannot be opened or the system reports a failure; never throws.
bool syncFile(const std::filesystem::path& file);

}  // namespace ledgerleaf
