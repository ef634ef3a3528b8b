#pragma once

#include <filesystem>
#include <functional>
#include <set>
#include <string>

namespace ledgerleaf {

struct DeskServices;

// Other copies of the diary merged into it from the desk: the copies sync services leave beside
// the diary (offered when the desk opens) and a diary pair the user picks ("合并另一份日记…").
// Each is told with its name, its time and how many days differ; the default answer merges.
// A protected copy asks for its own password. After the merge a summary says what it added,
// and the desk is reloaded through `reloadDesk` so the month list and the status line show the
// merged days. The caller writes a waiting memo change first.
class CopyMerge {
  public:
    CopyMerge(DeskServices& services, std::function<void()> reloadDesk);

    // Whether copies lie beside the diary that were not declined in this run.
    bool copiesWaiting() const;
    // Looks beside the diary for copies and offers each one not declined in this run.
    void offerFoundCopies();
    // Asks for a diary file and merges its pair.
    void mergePicked();

  private:
    struct Candidate {
        std::filesystem::path tableFile;
        std::filesystem::path companionFile;
        std::string name;     // the copy's own file name, without extension
        std::string when;     // its file time, "2026-12-13 10:15"
        std::string service;  // the sync service that named it, when known
    };
    // Offers (or, picked by the user, confirms) one copy and merges it on Yes. False when the
    // user declined.
    bool offer(const Candidate& candidate, bool found);

    DeskServices& services_;
    std::function<void()> reloadDesk_;
    std::set<std::filesystem::path> declined_;
};

}  // namespace ledgerleaf
