/*
 * Converts a path to the narrow name a C library opens. Outside Windows that is the path's UTF-8
 * text. On Windows the wide name is tried in the ANSI code page first; when a character has no
 * exact place there, the short 8.3 name is converted the same way.
 */
#include "platform/narrow_path.h"

#include "core/utf8_path.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <vector>
#endif

namespace ledgerleaf {

#ifdef _WIN32

namespace {

// The wide name in the ANSI code page, when every character has its own place there.
std::optional<std::string> inAnsiCodePage(const std::wstring& wide) {
    if (wide.empty())
        return std::string();
    // WC_NO_BEST_FIT_CHARS makes a missing character become the default character and set `lossy`,
    // instead of turning into a look-alike letter that could name another file.
    BOOL lossy = FALSE;
    const int size =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(),
                            static_cast<int>(wide.size()), nullptr, 0, nullptr, &lossy);
    if (size <= 0 || lossy)
        return std::nullopt;
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                        out.data(), size, nullptr, &lossy);
    if (lossy)
        return std::nullopt;
    return out;
}

}  // namespace

std::optional<std::string> narrowPathForCLibrary(const std::filesystem::path& path) {
    const std::wstring wide = path.wstring();
    if (auto direct = inAnsiCodePage(wide))
        return direct;
    // With no buffer, the call returns the length needed including the terminating null. It
    // returns 0 when it fails, for example when the path does not exist.
    const DWORD size = GetShortPathNameW(wide.c_str(), nullptr, 0);
    if (size == 0)
        return std::nullopt;
    std::vector<wchar_t> shortName(size);
    const DWORD written = GetShortPathNameW(wide.c_str(), shortName.data(), size);
    // A count at or above `size` means the name grew between the two calls, so it is refused
    // rather than cut short.
    if (written == 0 || written >= size)
        return std::nullopt;
    // The short name can still hold characters outside the ANSI code page when the volume keeps no
    // 8.3 names; the conversion then refuses it and the result is nothing.
    return inAnsiCodePage(std::wstring(shortName.data(), written));
}

#else

std::optional<std::string> narrowPathForCLibrary(const std::filesystem::path& path) {
    return utf8FromPath(path);
}

#endif

}  // namespace ledgerleaf
