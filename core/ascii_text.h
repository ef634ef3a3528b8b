#pragma once

#include <string>
#include <string_view>

namespace ledgerleaf {

// Text rules for names the program compares itself (settings keys, table and field names,
// aliases): only ASCII has letter case and blanks here; every other byte, the UTF-8 of Chinese
// text among them, counts as it is.

inline bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The text without the spaces and tabs at either end.
inline std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

inline char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The text with its ASCII letters in lower case.
inline std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = asciiLower(c);
    return out;
}

inline bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

}  // namespace ledgerleaf
