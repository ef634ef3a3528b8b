#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace ledgerleaf {

class SqliteConnection;

// How far a copy of a pair has come.
enum class CopyProgress {
    More,       // pages remain: call again
    Done,       // both target files are complete and closed
    Failed,     // see the error; the targets are closed and incomplete
    Abandoned,  // the table was closed (or the copy dropped) before it was done
};

// Copies both files of an open pair (the table file as "main", the companion attached as
// `companionSchema`) through SQLite's online backup into two new files, as the pair is at one
// moment, in runs of a bounded time, so that the connection may be used between them:
// - a change made through the same connection between two runs is written into the copy as it
//   is made, so a copy taken through the diary's own connection is never set back by the
//   diary's own saves;
// - a change made by another connection makes SQLite copy that file again from its start.
// The last pages of both files are copied under one read lock, so the two copies always belong
// to one committed state of the pair. Stored values are copied as they are: a protected pair's
// copy stays sealed by the same password.
//
// With `syncTargets` the targets are synced as they are completed; without, they are written
// but not synced, and the caller syncs them (on another thread, say) before relying on them.
class PairCopy {
  public:
    PairCopy(SqliteConnection& source, std::string companionSchema, bool syncTargets);
    // Abandons an unfinished copy: the targets are closed and left for the caller to remove.
    ~PairCopy();
    PairCopy(const PairCopy&) = delete;
    PairCopy& operator=(const PairCopy&) = delete;

    // Creates the two targets (they must not exist) and prepares the copy.
    bool start(const std::filesystem::path& tableTarget,
               const std::filesystem::path& companionTarget);
    // What a run does when the source is still busy after the source connection's busy handler
    // gave up: end the run (More) and try at the next one, or try again after a few short
    // pauses and then fail.
    enum class BusySource { TryNextRun, WaitThenFail };
    // Copies until `budget` has passed (checked after every few pages) or the copy is done; a
    // budget of zero copies to the end. A run while the source connection is in the middle of a
    // transaction or of a statement's rows copies nothing (More, or a failure with
    // WaitThenFail).
    CopyProgress run(std::chrono::microseconds budget, BusySource busy = BusySource::TryNextRun);
    // What went wrong, fit to show to the user.
    const std::string& error() const { return error_; }

  private:
    class FileCopy;
    CopyProgress fail(const std::string& text);
    bool finishBoth();

    SqliteConnection& source_;
    std::string companionSchema_;
    bool syncTargets_;
    std::unique_ptr<FileCopy> table_;
    std::unique_ptr<FileCopy> companion_;
    int finalAttempts_ = 0;
    int busyRuns_ = 0;
    bool done_ = false;
    std::string error_;
};

}  // namespace ledgerleaf
