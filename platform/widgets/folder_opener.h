#pragma once

#include <filesystem>

namespace ledgerleaf {

// Shows a folder in the desktop's file manager; false when it could not be shown.
bool openFolderInFileManager(const std::filesystem::path& folder);

}  // namespace ledgerleaf
