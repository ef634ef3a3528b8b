#pragma once

namespace ledgerleaf {

struct AppServices;

// At start, before the diary is checked for damage: when its two files are sound but do not
// belong together (of different moments, typically while a sync client has brought only one of
// them), the user is told so and chooses: try again (the default; nothing changes, and the
// files are looked at anew, so a sync that completes meanwhile is taken), open the newest
// whole backup (the two files are then kept aside under dated names, never deleted), or quit
// (nothing changes). The files are never called damaged.
//
// False when the program is ending (the user chose to quit); true when the start goes on.
[[nodiscard]] bool settleFilesOfDifferentMoments(const AppServices& services);

}  // namespace ledgerleaf
