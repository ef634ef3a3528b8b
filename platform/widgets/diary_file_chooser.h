#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace ledgerleaf {

// The platform's box for opening a file, showing diary files (*.edb, *.edt) and starting in
// `startFolder`; nothing when the user cancels.
std::optional<std::filesystem::path> chooseDiaryFileInBox(const std::string& title,
                                                          const std::filesystem::path& startFolder);

}  // namespace ledgerleaf
