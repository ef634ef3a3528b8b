/*
 * Remembers whether the diary is protected through the presence of a marker file in the program
 * directory.
 */
#include "desk/protection_memory.h"

#include "platform/file_system.h"

namespace ledgerleaf {

namespace {

std::filesystem::path markerOf(const std::filesystem::path& programDir) {
    return programDir / "ledgerleaf.protected";
}

}  // namespace

bool rememberedProtected(const std::filesystem::path& programDir) {
    return pathExists(markerOf(programDir));
}

bool rememberProtection(const std::filesystem::path& programDir, bool isProtected) {
    const auto marker = markerOf(programDir);
    // When the marker already matches, nothing is written or removed, and the call succeeds.
    if (isProtected == pathExists(marker))
        return true;
    return isProtected ? writeWholeFile(marker, {}) : deleteFile(marker);
}

}  // namespace ledgerleaf
