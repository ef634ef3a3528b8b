#pragma once

#include <cstddef>
#include <cstdint>

namespace ledgerleaf {

// Argon2id cost of deriving a table key from a password. Tables keep the parameters they were
// protected with, so opening always uses the stored ones; these only apply to new protection.
struct KdfParams {
    std::uint64_t opsLimit = 3;                    // passes
    std::size_t memLimit = std::size_t{64} << 20;  // bytes

    // What the program protects its diary with: 64 MiB and 3 passes.
    static KdfParams standard() { return {}; }

    // The most a stored setting may ask for. The setting comes from the file, and whoever can
    // write to the diary folder can write it, so it is bounded well below libsodium's limits
    // (2^32-1 passes, 4 TiB): a setting beyond this is damage, said before any derivation.
    // Four times the memory the program uses: on the older office PCs the diary travels to
    // (4 GB of memory, a virus scanner, the browser) a gigabyte cannot be taken for granted,
    // and 256 MiB with 10 passes already costs about 13 times a standard derivation, a few
    // seconds, with the progress window showing.
    static constexpr std::uint64_t kMostPasses = 10;
    static constexpr std::size_t kMostMemory = std::size_t{256} << 20;
    bool withinBound() const { return opsLimit <= kMostPasses && memLimit <= kMostMemory; }
};

}  // namespace ledgerleaf
