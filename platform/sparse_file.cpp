#include "platform/sparse_file.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace ledgerleaf {

#ifdef _WIN32

bool isSparseFile(const std::filesystem::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_SPARSE_FILE);
}

#else

bool isSparseFile(const std::filesystem::path& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return false;
    // Small files may fit inside metadata blocks; only a file of some size whose blocks cover
    // less than half of it counts (st_blocks counts 512-byte units).
    constexpr long long kLeast = 1 << 20;
    const long long size = info.st_size;
    const long long allocated = static_cast<long long>(info.st_blocks) * 512;
    return size >= kLeast && allocated < size / 2;
}

#endif

}  // namespace ledgerleaf
