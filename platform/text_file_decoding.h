#pragma once

#include <string>
#include <string_view>

#include "platform/code_page.h"

namespace ledgerleaf {

// The text of a file written by some editor, as UTF-8. A byte-order mark decides (UTF-8,
// UTF-16 little- or big-endian); without one, bytes that are valid UTF-8 are taken as UTF-8,
// else as the system code page, else as GB18030 (which holds every GBK text). Bytes that fit
// none of them come back as they are, for the caller's lenient UTF-8 reading.
std::string decodeTextFile(std::string_view bytes, const CodePage& systemCodePage);

}  // namespace ledgerleaf
