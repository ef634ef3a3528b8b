/*
 * Turns a text file's raw bytes into UTF-8 by trying, in order, a byte-order mark, a UTF-8 check,
 * the system code page and GB18030.
 */
#include "platform/text_file_decoding.h"

#include "core/utf8_check.h"

namespace ledgerleaf {

namespace {

bool startsWith(std::string_view bytes, std::string_view mark) {
    return bytes.substr(0, mark.size()) == mark;
}

}  // namespace

std::string decodeTextFile(std::string_view bytes, const CodePage& systemCodePage) {
    if (startsWith(bytes, "\xEF\xBB\xBF"))
        return std::string(bytes.substr(3));
    if (startsWith(bytes, "\xFF\xFE") || startsWith(bytes, "\xFE\xFF")) {
        const CodePage utf16(bytes[0] == '\xFF' ? "UTF-16LE" : "UTF-16BE");
        if (auto text = utf16.toUtf8(bytes.substr(2)))
            return *text;
        // A UTF-16 file that will not convert comes back whole, mark included, and is not tried as
        // any other encoding.
        return std::string(bytes);
    }
    if (isValidUtf8(bytes))
        return std::string(bytes);
    if (auto text = systemCodePage.toUtf8(bytes))
        return *text;
    if (auto text = CodePage("GB18030").toUtf8(bytes))
        return *text;
    return std::string(bytes);
}

}  // namespace ledgerleaf
