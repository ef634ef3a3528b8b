#pragma once

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>

namespace ledgerleaf {

struct [[nodiscard]] PairCheck {
    enum class Kind {
        Sound,          // whole: may replace the diary
        NeedsPassword,  // protected and sound as far as it can be seen without its password
        WrongPassword,  // protected, and the password given is not its password
        Damaged,        // not whole (said in `detail`): never put in place of the diary
    };
    Kind kind = Kind::Damaged;
    bool isProtected = false;
    std::string detail;
    bool sound() const { return kind == Kind::Sound; }
};

// Checks a closed pair whole before it may take the diary's place (a backup, or a diary copy to
// merge): both files whole as the database wrote them, the database's quick check of both, the
// table's own open (its fields and every record against its fingerprint, for a protected pair
// with `password`), and every memo and picture in the companion against its fingerprint. A
// protected pair without a password is checked as far as it can be (NeedsPassword when that is
// sound). Writes nothing but what SQLite rolls back of a crash left in the pair. `stop` ends
// the check of the values (the result is then Damaged with the detail "已取消").
PairCheck checkPairWhole(const std::filesystem::path& tableFile,
                         const std::optional<std::string>& password, std::stop_token stop = {});

}  // namespace ledgerleaf
