#include "platform/memory_trim.h"

// Any C library header tells whether this is glibc.
#include <cstdlib>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ledgerleaf {

void returnFreedMemoryToSystem() {
#ifdef _WIN32
    HeapCompact(GetProcessHeap(), 0);
#elif defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace ledgerleaf
