#pragma once

#include <filesystem>
#include <stop_token>
#include <string>

namespace ledgerleaf {

class CipherKey;

struct CompanionCheckResult {
    enum class Kind {
        Sound,    // every memo and byte-set value is the one its fingerprint promises
        Damaged,  // at least one is not (or the file is damaged where they lie)
        Stopped,  // asked to stop, or the table's protection changed meanwhile
        Failed,   // could not be read for another reason (said in `error`)
    };
    Kind kind = Kind::Sound;
    std::string error;
    int checked = 0;  // values checked
};

// Checks every value kept in the companion of the pair at `tableFile` against its fingerprint
// (for a protected pair, `key` must be its key: each value must also open under it), with a
// read connection of its own, so that it can run on a worker thread while the pair is open and
// written elsewhere. It reads a few values per read transaction, so a writer beside it never
// waits long; a value changed meanwhile is checked as it stands when it is read. It writes
// nothing. `stop` ends it between two values.
CompanionCheckResult checkCompanionValues(const std::filesystem::path& tableFile,
                                          const CipherKey* key, std::stop_token stop = {});

}  // namespace ledgerleaf
