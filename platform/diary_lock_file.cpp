/*
 * Keeps a small text lock file beside a diary so that another computer sharing the folder can see
 * who has it open. take writes this computer's identity and opening time, and refresh rewrites the
 * file with a new refresh time. release deletes the file only if it still names this holder and
 * opening time. freshLockOfAnotherComputer reads the file and ignores this computer's own lock and
 * any lock not refreshed within kStaleAfter.
 */
#include "platform/diary_lock_file.h"

#include <sstream>

#include "platform/file_system.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace ledgerleaf {

namespace {

constexpr const char* kUnknownName = "未知";
constexpr const char* kFirstLine = "Ledgerleaf diary lock";

#ifdef _WIN32
std::string utf8FromWide(const wchar_t* wide, int length) {
    if (length <= 0)
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide, length, out.data(), size, nullptr, nullptr);
    return out;
}
#endif

// A name on one line of the file: line breaks would start another entry.
std::string oneLine(std::string name) {
    // Names pass through here both when found and when written, so a line break cannot split a
    // key=value line, and an empty name becomes the unknown name.
    for (char& c : name)
        if (c == '\n' || c == '\r')
            c = ' ';
    return name.empty() ? std::string(kUnknownName) : name;
}

}  // namespace

ComputerAndUser thisComputerAndUser() {
    ComputerAndUser me;
#ifdef _WIN32
    wchar_t computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD computerSize = MAX_COMPUTERNAME_LENGTH + 1;
    if (GetComputerNameW(computer, &computerSize))
        me.computer = utf8FromWide(computer, static_cast<int>(computerSize));
    wchar_t user[257] = {};
    DWORD userSize = 257;
    if (GetUserNameW(user, &userSize) && userSize > 0)
        me.user = utf8FromWide(user, static_cast<int>(userSize) - 1);  // the size counts the 0
#else
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0)
        me.computer = host;
    if (const passwd* account = getpwuid(getuid()); account && account->pw_name)
        me.user = account->pw_name;
#endif
    me.computer = oneLine(me.computer);
    me.user = oneLine(me.user);
    return me;
}

std::int64_t secondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::filesystem::path DiaryLockFile::pathIn(const std::filesystem::path& folder) {
    return folder / "ledgerleaf.lock";
}

DiaryLockFile::DiaryLockFile(std::filesystem::path file, ComputerAndUser me)
    : file_(std::move(file)), me_(std::move(me)) {}

DiaryLockFile::~DiaryLockFile() {
    release();
}

std::string DiaryLockFile::text(const DiaryLockInfo& info) {
    std::ostringstream out;
    out << kFirstLine << "\r\n"
        << "computer=" << oneLine(info.holder.computer) << "\r\n"
        << "user=" << oneLine(info.holder.user) << "\r\n"
        << "since=" << info.since << "\r\n"
        << "refreshed=" << info.refreshed << "\r\n";
    return out.str();
}

std::optional<DiaryLockInfo> DiaryLockFile::read(const std::filesystem::path& file) {
    const std::optional<std::string> content = readWholeFile(file);
    if (!content)
        return std::nullopt;
    std::istringstream in(*content);
    std::string line;
    // rfind at position 0 checks that the first line starts with the marker; any other file reads
    // as no lock.
    if (!std::getline(in, line) || line.rfind(kFirstLine, 0) != 0)
        return std::nullopt;
    DiaryLockInfo info;
    bool haveComputer = false, haveRefreshed = false;
    while (std::getline(in, line)) {
        // getline splits on LF, so a CR from the CRLF endings stays on the line and is dropped
        // here before the key and value are taken.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        try {
            if (key == "computer") {
                info.holder.computer = value;
                haveComputer = true;
            } else if (key == "user") {
                info.holder.user = value;
            } else if (key == "since") {
                // stoll throws on a value that is not a number or is out of range, which makes the
                // whole file unreadable instead of partly read.
                info.since = std::stoll(value);
            } else if (key == "refreshed") {
                info.refreshed = std::stoll(value);
                haveRefreshed = true;
            }
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    // Only the computer and the refresh time are required; a missing user or opening time stays
    // empty or zero.
    if (!haveComputer || !haveRefreshed)
        return std::nullopt;
    return info;
}

std::optional<DiaryLockInfo> DiaryLockFile::freshLockOfAnotherComputer(std::int64_t now) const {
    std::optional<DiaryLockInfo> found = read(file_);
    if (!found || found->holder.computer == me_.computer)
        return std::nullopt;
    // For example, a lock refreshed at 1000 is stale at 1600, since the difference of 600 reaches
    // kStaleAfter, but it is still fresh at 1599. A refresh time in the future gives a negative
    // difference and counts as fresh.
    if (now - found->refreshed >= kStaleAfter.count())
        return std::nullopt;
    return found;
}

bool DiaryLockFile::write(std::int64_t refreshed) {
    return writeWholeFile(file_, text(DiaryLockInfo{me_, since_, refreshed}));
}

bool DiaryLockFile::take(std::int64_t now) {
    since_ = now;
    taken_ = write(now);
    return taken_;
}

bool DiaryLockFile::refresh(std::int64_t now) {
    if (!taken_)
        return take(now);
    return write(now);
}

void DiaryLockFile::release() {
    if (!taken_)
        return;
    taken_ = false;
    const std::optional<DiaryLockInfo> there = read(file_);
    // Comparing the opening time as well keeps a lock that the same computer and user took later,
    // in another run, from being deleted.
    if (there && there->holder == me_ && there->since == since_)
        deleteFile(file_);
}

}  // namespace ledgerleaf
