#pragma once

#include <filesystem>

namespace ledgerleaf {

// Makes the entries of a folder (files created, renamed or removed in it) durable. True when
// done or when the system keeps folder entries durable by itself (Windows); never throws.
bool syncFolder(const std::filesystem::path& folder);

}  // namespace ledgerleaf
