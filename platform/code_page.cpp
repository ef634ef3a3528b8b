/*
 * Converts text between UTF-8 and a named byte encoding, failing instead of substituting a
 * character it cannot carry. On Windows, a name that matches the system ANSI code page is
 * converted through wide text with MultiByteToWideChar and WideCharToMultiByte. Every other name,
 * and every name on other systems, goes through UTF-16 with ICU converters opened to stop on
 * error. Every buffer is sized ahead from the input length, and sizes are checked against int
 * limits.
 */
#include "platform/code_page.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>

#include <climits>
#include <memory>
#include <utility>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <langinfo.h>
#include <locale.h>
#endif

namespace ledgerleaf {

namespace {

// Closes an ICU converter when its owning pointer goes; each conversion opens its own converter
// and releases it on return.
struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// A converter that stops at the first character or byte sequence it cannot map.
Converter openStrict(const std::string& name) {
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name.c_str(), &status));
    if (U_FAILURE(status))
        return nullptr;
    // Both callback calls share one status, so the single check after them catches a failure in
    // either. The stop callbacks turn an unmapped character or an illegal byte into a failure, and
    // switching fallbacks off keeps approximate mappings out.
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                          &status);
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
    ucnv_setFallback(converter.get(), false);
    if (U_FAILURE(status))
        return nullptr;
    return converter;
}

// A quarter of INT_MAX leaves room for buffers up to four times the input to still fit an int32_t;
// a size of exactly INT_MAX/4 is refused.
bool fitsInt(std::size_t size) {
    return size < static_cast<std::size_t>(INT_MAX) / 4;
}

std::optional<std::u16string> utf16FromUtf8(std::string_view utf8) {
    if (!fitsInt(utf8.size()))
        return std::nullopt;
    // One UTF-16 unit per UTF-8 byte is always enough, since no UTF-8 sequence is shorter than its
    // UTF-16 form; the string is then shrunk to the length ICU reports.
    std::u16string utf16(utf8.size(), u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(reinterpret_cast<UChar*>(utf16.data()), static_cast<int32_t>(utf16.size()),
                  &length, utf8.data(), static_cast<int32_t>(utf8.size()), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    utf16.resize(static_cast<std::size_t>(length));
    return utf16;
}

std::optional<std::string> utf8FromUtf16(const std::u16string& utf16) {
    // Three bytes per unit covers the worst case: a BMP character takes at most three UTF-8 bytes,
    // and a surrogate pair takes four bytes for its two units.
    std::string utf8(utf16.size() * 3, '\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(utf8.data(), static_cast<int32_t>(utf8.size()), &length,
                reinterpret_cast<const UChar*>(utf16.data()), static_cast<int32_t>(utf16.size()),
                &status);
    if (U_FAILURE(status))
        return std::nullopt;
    utf8.resize(static_cast<std::size_t>(length));
    return utf8;
}

std::string systemCodePageName() {
#ifdef _WIN32
    const UINT acp = GetACP();
    if (acp == CP_UTF8)
        return "UTF-8";
    return "windows-" + std::to_string(acp);
#else
    // The codeset of the locale the environment asks for, without changing the process's own
    // locale.
    std::string name = "UTF-8";
    // An empty name makes newlocale read the environment's locale into a separate object, leaving
    // the process locale alone; if it fails, UTF-8 stays.
    locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (locale != static_cast<locale_t>(0)) {
        const char* codeset = nl_langinfo_l(CODESET, locale);
        if (codeset != nullptr && *codeset != '\0')
            name = codeset;
        freelocale(locale);
    }
    // The C and POSIX locales report plain ASCII, which is taken as UTF-8.
    if (name == "ANSI_X3.4-1968" || name == "US-ASCII")
        name = "UTF-8";
    return name;
#endif
}

#ifdef _WIN32

// The system's ANSI code page converts through the system's own tables, so the settings file
// means to the diary exactly what it means to Notepad and every other program on that Windows.
// Nothing when this code page is not the system's (or is one the calls cannot convert
// strictly); ICU converts those.
std::optional<UINT> systemWindowsCodePage(const std::string& name) {
    const UINT acp = GetACP();
    // Only a name exactly equal to windows- followed by the current ANSI code page number uses the
    // system tables; UTF-8 and the one other excluded page go to ICU.
    if (acp == CP_UTF8 || acp == 54936 || name != "windows-" + std::to_string(acp))
        return std::nullopt;
    return acp;
}

std::optional<std::wstring> wideFrom(UINT codePage, std::string_view bytes) {
    if (bytes.empty())
        return std::wstring();
    if (!fitsInt(bytes.size()))
        return std::nullopt;
    const int size = static_cast<int>(bytes.size());
    // The first call, with no buffer, only measures; MB_ERR_INVALID_CHARS makes an invalid byte
    // sequence fail instead of mapping to a replacement character.
    const int length =
        MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (length <= 0)
        return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(),
                            length) != length)
        return std::nullopt;
    return wide;
}

// Wide text to a code page; nothing when a character has no place in it (no '?', no best fit).
std::optional<std::string> narrowTo(UINT codePage, const std::wstring& wide) {
    if (wide.empty())
        return std::string();
    const bool utf8 = codePage == CP_UTF8;
    // WC_ERR_INVALID_CHARS is accepted only for UTF-8 and the used-default flag only for other
    // pages. So invalid UTF-16 fails a UTF-8 target, and a substituted default character fails any
    // other page.
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* used = utf8 ? nullptr : &usedDefault;
    const int size = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, nullptr, used);
    if (length <= 0 || usedDefault)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(length), '\0');
    if (WideCharToMultiByte(codePage, flags, wide.data(), size, bytes.data(), length, nullptr,
                            used) != length ||
        usedDefault)
        return std::nullopt;
    return bytes;
}

#endif

}  // namespace

CodePage::CodePage(std::string name) : name_(std::move(name)) {}

CodePage CodePage::system() {
    return CodePage(systemCodePageName());
}

CodePage CodePage::forChineseSettings() {
    CodePage page = system();
    // Characters of the settings' own section names and values.
    if (page.fromUtf8("字体设置背景颜色真假"))
        return page;
    return CodePage("GBK");
}

bool CodePage::isAvailable() const {
    return openStrict(name_) != nullptr;
}

std::optional<std::string> CodePage::fromUtf8(std::string_view utf8) const {
#ifdef _WIN32
    if (const auto codePage = systemWindowsCodePage(name_)) {
        const auto wide = wideFrom(CP_UTF8, utf8);
        return wide ? narrowTo(*codePage, *wide) : std::nullopt;
    }
#endif
    const auto utf16 = utf16FromUtf8(utf8);
    if (!utf16)
        return std::nullopt;
    if (utf16->empty())
        return std::string();
    Converter converter = openStrict(name_);
    if (!converter)
        return std::nullopt;
    // The ICU macro bounds the output by the unit count times the converter's longest character,
    // so ucnv_fromUChars has enough room.
    std::string bytes(static_cast<std::size_t>(UCNV_GET_MAX_BYTES_FOR_STRING(
                          utf16->size(), ucnv_getMaxCharSize(converter.get()))),
                      '\0');
    if (!fitsInt(bytes.size()))
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        ucnv_fromUChars(converter.get(), bytes.data(), static_cast<int32_t>(bytes.size()),
                        reinterpret_cast<const UChar*>(utf16->data()),
                        static_cast<int32_t>(utf16->size()), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    bytes.resize(static_cast<std::size_t>(length));
    return bytes;
}

std::optional<std::string> CodePage::toUtf8(std::string_view bytes) const {
#ifdef _WIN32
    if (const auto codePage = systemWindowsCodePage(name_)) {
        const auto wide = wideFrom(*codePage, bytes);
        return wide ? narrowTo(CP_UTF8, *wide) : std::nullopt;
    }
#endif
    if (bytes.empty())
        return std::string();
    if (!fitsInt(bytes.size()))
        return std::nullopt;
    Converter converter = openStrict(name_);
    if (!converter)
        return std::nullopt;
    // Every byte gives at most two UTF-16 units (a surrogate pair needs at least two bytes in
    // any code page, so this is generous).
    std::u16string utf16(bytes.size() * 2, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(utf16.data()),
                                         static_cast<int32_t>(utf16.size()), bytes.data(),
                                         static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    utf16.resize(static_cast<std::size_t>(length));
    // The final step fails on an unpaired surrogate, since u_strToUTF8 reports that as an error.
    return utf8FromUtf16(utf16);
}

}  // namespace ledgerleaf
