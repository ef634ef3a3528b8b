#pragma once

#include <memory>
#include <optional>
#include <string>

namespace ledgerleaf {

// Keeps a second copy of the program from running. On Windows a named event; elsewhere an
// advisory lock on a file in the per-user runtime folder. The operating system releases it
// when the process ends in any way, so a crash never blocks the next start.
class InstanceGuard {
  public:
    virtual ~InstanceGuard() = default;

    // Why a guard could not be made although no other process holds it: the lock file cannot be
    // opened (a folder in its place, no right to write there).
    struct Problem {
        std::string lockFile;  // UTF-8
        std::string reason;    // the system's description
    };

    // Takes the guard named `name` ("ledgerleafv3" in the program, a name of their own in tests).
    // Nothing when another process holds it already, or when it cannot be made at all; in that
    // case `problem`, when given, says what is wrong (it stays empty when another copy runs).
    static std::unique_ptr<InstanceGuard> acquire(const std::string& name,
                                                  std::optional<Problem>* problem = nullptr);
};

}  // namespace ledgerleaf
