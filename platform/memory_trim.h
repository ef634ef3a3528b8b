#pragma once

namespace ledgerleaf {

// Hands the heap memory the process has freed back to the system, after a task that used much
// of it for a while (a backup, the check of every value on a worker thread, whose heap arena
// would otherwise stay). glibc: malloc_trim over every arena; elsewhere the system heap is
// compacted (Windows) or nothing is done.
void returnFreedMemoryToSystem();

}  // namespace ledgerleaf
