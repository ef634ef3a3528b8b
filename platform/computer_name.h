#pragma once

#include <string>

namespace ledgerleaf {

// The name of this computer as the system gives it (Windows: its NetBIOS name; elsewhere the
// host name), in UTF-8; the empty text when the system gives none. Asked once by the program
// entry and passed down; tests pass names of their own.
std::string systemComputerName();

}  // namespace ledgerleaf
