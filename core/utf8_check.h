#pragma once

#include <string_view>

namespace ledgerleaf {

// Whether the bytes are well-formed UTF-8: no stray continuation bytes, no sequence cut short,
// no overlong form, no surrogate, nothing above U+10FFFF. The empty text is valid.
bool isValidUtf8(std::string_view text);

}  // namespace ledgerleaf
