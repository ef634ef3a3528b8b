#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace ledgerleaf {

// A path as a C library that opens files by narrow names takes it: UTF-8 where the system's
// file names are UTF-8; on Windows a name in the ANSI code page, or, when the path holds
// characters that page lacks (Chinese under code page 1252), its short 8.3 form. Nothing when
// neither can name the path (short names turned off on that volume).
std::optional<std::string> narrowPathForCLibrary(const std::filesystem::path& path);

}  // namespace ledgerleaf
