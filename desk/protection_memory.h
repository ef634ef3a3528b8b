#pragma once

#include <filesystem>

namespace ledgerleaf {

// Whether the diary was protected when the program last had it open, kept beside it as the
// empty file "ledgerleaf.protected" (present: protected), so that a protected pair replaced by
// an unprotected one is noticed at the next start. It is set when the desk opens and whenever
// the password is set or removed.
bool rememberedProtected(const std::filesystem::path& programDir);
// False when the file could not be made or removed (nothing of the diary depends on it).
[[nodiscard]] bool rememberProtection(const std::filesystem::path& programDir, bool isProtected);

}  // namespace ledgerleaf
