#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace ledgerleaf {

// Who has the diary open: this computer's name and the signed-in user, as the system gives
// them (UTF-8).
struct ComputerAndUser {
    std::string computer;
    std::string user;
    bool operator==(const ComputerAndUser&) const = default;
};

// This computer and user: GetComputerNameW / GetUserNameW on Windows, the host name and the
// account's name elsewhere. A name the system will not give reads "未知".
ComputerAndUser thisComputerAndUser();

// What a lock file says: who opened the diary, when (seconds since 1970 UTC), and when that
// program last said it still has it open.
struct DiaryLockInfo {
    ComputerAndUser holder;
    std::int64_t since = 0;
    std::int64_t refreshed = 0;
};

// A small file beside the diary that names the computer and user that has it open. It is
// rewritten every kRefreshEvery while the diary is open, so a synced folder carries a fresh
// one to the other computer; one not rewritten for kStaleAfter is left from a crash (or a
// computer that lost its connection) and counts for nothing.
class DiaryLockFile {
  public:
    static constexpr std::chrono::seconds kRefreshEvery{60};
    static constexpr std::chrono::seconds kStaleAfter{600};
    // The lock file of the diary in `folder`.
    static std::filesystem::path pathIn(const std::filesystem::path& folder);

    DiaryLockFile(std::filesystem::path file, ComputerAndUser me);
    // Removes the file when it is still this computer's lock.
    ~DiaryLockFile();
    DiaryLockFile(const DiaryLockFile&) = delete;
    DiaryLockFile& operator=(const DiaryLockFile&) = delete;

    // The lock of another computer that was refreshed within kStaleAfter before `now`; nothing
    // when there is no lock file, it is this computer's own, unreadable, or stale. A lock
    // dated in the future (the other computer's clock runs ahead) counts as fresh.
    [[nodiscard]] std::optional<DiaryLockInfo> freshLockOfAnotherComputer(std::int64_t now) const;
    // Writes this computer's lock, open since `now`, replacing whatever lock is there.
    [[nodiscard]] bool take(std::int64_t now);
    // Rewrites the lock with `now` as its refresh time (the opening time stays).
    [[nodiscard]] bool refresh(std::int64_t now);
    // Removes the file when it still names this computer and user.
    void release();
    bool taken() const { return taken_; }

    // The content of a lock file; nothing when it is missing or not a lock file.
    [[nodiscard]] static std::optional<DiaryLockInfo> read(const std::filesystem::path& file);
    // The text of a lock file for `info`.
    static std::string text(const DiaryLockInfo& info);

  private:
    bool write(std::int64_t refreshed);

    std::filesystem::path file_;
    ComputerAndUser me_;
    std::int64_t since_ = 0;
    bool taken_ = false;
};

// Seconds since 1970 UTC by the system clock.
std::int64_t secondsNow();

}  // namespace ledgerleaf
