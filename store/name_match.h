#pragma once

#include <string>
#include <string_view>

#include "core/ascii_text.h"

namespace ledgerleaf {

// Table names, aliases and paths are compared with letter case ignored. Only ASCII letters have
// case in these names; other characters (Chinese among them) compare as they are.
inline std::string foldCase(std::string_view text) {
    return asciiLower(text);
}

inline bool sameName(std::string_view a, std::string_view b) {
    return equalsIgnoringAsciiCase(a, b);
}

}  // namespace ledgerleaf
