/*
 * Gives this computer's name in UTF-8, or the empty text on any failure. Windows converts the wide
 * name; other systems keep the host name up to its first dot.
 */
#include "platform/computer_name.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <unistd.h>

#include <climits>
#endif

namespace ledgerleaf {

#ifdef _WIN32

std::string systemComputerName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
    // On success the length excludes the terminating zero, so the converted text has none.
    if (!GetComputerNameW(name, &length) || length == 0)
        return {};
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, name, static_cast<int>(length), nullptr, 0,
                                          nullptr, nullptr);
    if (bytes <= 0)
        return {};
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, name, static_cast<int>(length), utf8.data(), bytes, nullptr,
                        nullptr);
    return utf8;
}

#else

std::string systemComputerName() {
    char name[256] = {};
    // Passing one byte less than the buffer keeps a final zero even when the name is cut short.
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    std::string text = name;
    // The host's own part, without its domain.
    if (const auto dot = text.find('.'); dot != std::string::npos && dot > 0)
        text.erase(dot);
    return text;
}

#endif

}  // namespace ledgerleaf
