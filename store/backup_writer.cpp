#include "store/backup_writer.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <system_error>
#include <thread>

#include "core/date_time.h"
#include "core/utf8_path.h"
#include "platform/file_system.h"
#include "platform/folder_sync.h"
#include "store/backup_rotation.h"
#include "store/sqlite_connection.h"
#include "store/table_format.h"

namespace ledgerleaf {

namespace fs = std::filesystem;

namespace {

// Pages copied per step (4 KB each): long enough to move quickly, short enough that a save of
// the desk waiting for the read lock hardly notices.
constexpr int kPagesPerStep = 64;
// How long a connection waits for a lock held by another one.
constexpr int kBusyMilliseconds = 3000;
constexpr int kBusyRetries = 3;
// How often the last steps are tried again when the diary changed just before them.
constexpr int kFinalAttempts = 4;

// One file of the pair copied into the partial folder.
class FileCopy {
  public:
    ~FileCopy() { finish(); }

    bool start(SqliteConnection& source, const std::string& schema, const fs::path& target) {
        if (!dest_.open(target, SqliteConnection::Mode::Create) ||
            !dest_.exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=FULL")) {
            error_ = dest_.lastError();
            return false;
        }
        backup_ = sqlite3_backup_init(dest_.handle(), "main", source.handle(), schema.c_str());
        if (!backup_) {
            error_ = sqlite3_errmsg(dest_.handle());
            return false;
        }
        return step(0);
    }

    // Copies up to `pages` pages (all that remain for -1). Busy sources are waited for by the
    // source connection's busy timeout; what still fails is an error.
    bool step(int pages) {
        int rc = sqlite3_backup_step(backup_, pages);
        // The desk may be saving; the busy timeout has waited once already, give it more time.
        for (int retry = 0; (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && retry < kBusyRetries;
             ++retry) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            rc = sqlite3_backup_step(backup_, pages);
        }
        if (rc == SQLITE_DONE) {
            done_ = true;
            return true;
        }
        if (rc == SQLITE_OK)
            return true;
        error_ = sqlite3_errstr(rc);
        return false;
    }

    int remaining() const { return done_ ? 0 : sqlite3_backup_remaining(backup_); }
    bool done() const { return done_; }
    const std::string& error() const { return error_; }

    // Ends the copy; the target was committed and synced when the last step was done.
    bool finish() {
        if (!backup_)
            return true;
        const int rc = sqlite3_backup_finish(backup_);
        backup_ = nullptr;
        if (rc != SQLITE_OK && error_.empty())
            error_ = sqlite3_errstr(rc);
        dest_.close();
        return rc == SQLITE_OK && done_;
    }

  private:
    SqliteConnection dest_;
    sqlite3_backup* backup_ = nullptr;
    bool done_ = false;
    std::string error_;
};

BackupResult failed(std::string text) {
    BackupResult r;
    r.kind = BackupResult::Kind::Failed;
    r.error = std::move(text);
    return r;
}

void removePartials(const fs::path& root) {
    std::error_code ec;
    std::vector<fs::path> partials;
    for (const auto& item : fs::directory_iterator(root, ec)) {
        const std::string name = utf8FromPath(item.path().filename());
        const std::string ending = kPartialEnding;
        if (name.size() > ending.size() &&
            name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
            partials.push_back(item.path());
    }
    for (const auto& p : partials)
        fs::remove_all(p, ec);
}

// Busy handler of the reading connection: looks again every millisecond, so that it takes its
// turn between two saves of the desk instead of sleeping through the gaps.
// The wait is bounded by the clock, not by the number of looks: a millisecond's sleep lasts up
// to 16 ms on Windows.
int waitBriefly(void*, int attempts) {
    thread_local std::chrono::steady_clock::time_point since;
    const auto now = std::chrono::steady_clock::now();
    if (attempts == 0)
        since = now;
    if (now - since >= std::chrono::milliseconds(kBusyMilliseconds))
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

enum class CopyOutcome { Done, Failed, Cancelled };

// Copies both files so that they belong to one committed state of the pair.
CopyOutcome copyPair(SqliteConnection& source, FileCopy& edb, FileCopy& edt,
                     std::stop_token& stop) {
    FileCopy* copies[] = {&edb, &edt};
    for (int attempt = 1;; ++attempt) {
        // Most pages, a step at a time; a change by the desk in between makes SQLite start
        // that file again, so each copy follows the diary.
        for (bool more = true; more;) {
            if (stop.stop_requested())
                return CopyOutcome::Cancelled;
            more = false;
            for (FileCopy* copy : copies) {
                if (copy->remaining() <= kPagesPerStep)
                    continue;
                if (!copy->step(kPagesPerStep))
                    return CopyOutcome::Failed;
                more = true;
            }
        }
        // The last pages of both files under one read lock.
        if (!source.exec("BEGIN; SELECT count(*) FROM main.sqlite_schema;"
                         " SELECT count(*) FROM edt.sqlite_schema")) {
            source.rollback();
            return CopyOutcome::Failed;
        }
        bool fresh = true;
        for (FileCopy* copy : copies)
            if (!copy->step(0))
                fresh = false;
        for (FileCopy* copy : copies)
            if (copy->remaining() > kPagesPerStep)
                fresh = false;
        if (!fresh && attempt < kFinalAttempts) {
            source.rollback();
            continue;  // the diary changed meanwhile: copy the rest in steps again
        }
        bool ok = true;
        for (FileCopy* copy : copies)
            ok = ok && copy->step(-1) && copy->done();
        source.rollback();
        return ok ? CopyOutcome::Done : CopyOutcome::Failed;
    }
}

fs::path fileIn(const fs::path& folder, const std::string& baseName, const char* extension) {
    return folder / pathFromUtf8(baseName + extension);
}

}  // namespace

bool sameFileContent(const fs::path& a, const fs::path& b) {
    std::error_code ec1, ec2;
    if (fs::file_size(a, ec1) != fs::file_size(b, ec2) || ec1 || ec2)
        return false;
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    if (!x || !y)
        return false;
    std::vector<char> bx(1 << 16), by(1 << 16);
    while (x && y) {
        x.read(bx.data(), static_cast<std::streamsize>(bx.size()));
        y.read(by.data(), static_cast<std::streamsize>(by.size()));
        if (x.gcount() != y.gcount() ||
            !std::equal(bx.begin(), bx.begin() + x.gcount(), by.begin()))
            return false;
    }
    return !x.bad() && !y.bad();
}

bool hasBackupOn(const fs::path& backupRoot, double day, const std::string& baseName) {
    for (const BackupEntry& entry : listBackups(backupRoot, baseName))
        if (entry.stamp.day == datePart(day))
            return true;
    return false;
}

void rotateBackups(const fs::path& backupRoot, std::uintmax_t diaryBytes) {
    const std::vector<BackupEntry> all = listBackups(backupRoot);
    std::vector<RotationItem> items;
    for (const BackupEntry& entry : all)
        items.push_back({entry.stamp, entry.bytes});
    RotationPolicy policy;
    policy.budget = backupBudgetFor(diaryBytes);
    const std::vector<RotationItem> kept = backupsToKeep(items, policy);
    std::error_code ec;
    for (const BackupEntry& entry : all) {
        const bool keep = std::any_of(kept.begin(), kept.end(), [&](const RotationItem& item) {
            return item.stamp == entry.stamp;
        });
        if (!keep)
            fs::remove_all(entry.folder, ec);
    }
}

BackupResult writeBackup(const BackupRequest& request, std::stop_token stop) {
    std::error_code ec;
    if (!fs::is_directory(request.backupRoot, ec) && !createFolder(request.backupRoot))
        return failed("无法建立备份文件夹“" + utf8FromPath(request.backupRoot) + "”");
    removePartials(request.backupRoot);

    BackupStamp stamp{datePart(request.now), 1};
    const fs::path partial =
        request.backupRoot / pathFromUtf8(backupFolderName(stamp) + kPartialEnding);
    if (!createFolder(partial))
        return failed("无法在备份文件夹中写入");
    auto discard = [&](BackupResult result) {
        fs::remove_all(partial, ec);
        return result;
    };

    SqliteConnection source;
    if (!source.open(request.tableFile, SqliteConnection::Mode::ReadOnly))
        return discard(failed("读取日记数据库失败：" + source.lastError()));
    sqlite3_busy_handler(source.handle(), waitBriefly, nullptr);
    if (!source.attach(companionPath(request.tableFile), table_format::kCompanion))
        return discard(failed("读取日记数据库失败：" + source.lastError()));

    CopyOutcome outcome;
    std::string error;
    {
        FileCopy edb, edt;
        if (!edb.start(source, "main", fileIn(partial, request.baseName, ".edb")) ||
            !edt.start(source, table_format::kCompanion,
                       fileIn(partial, request.baseName, ".edt"))) {
            outcome = CopyOutcome::Failed;
        } else {
            outcome = copyPair(source, edb, edt, stop);
        }
        const bool closed = edb.finish() & edt.finish();
        if (outcome == CopyOutcome::Done && !closed)
            outcome = CopyOutcome::Failed;
        error = !edb.error().empty() ? edb.error() : edt.error();
    }
    source.close();
    if (outcome == CopyOutcome::Cancelled) {
        BackupResult r;
        r.kind = BackupResult::Kind::Cancelled;
        return discard(r);
    }
    if (outcome == CopyOutcome::Failed)
        return discard(failed("写入备份失败：" + (error.empty() ? source.lastError() : error)));
    if (!syncFolder(partial))
        return discard(failed("写入备份失败：无法同步备份文件夹"));

    const std::vector<BackupEntry> earlier = listBackups(request.backupRoot, request.baseName);
    if (!earlier.empty() &&
        sameFileContent(fileIn(partial, request.baseName, ".edb"),
                        fileIn(earlier.front().folder, request.baseName, ".edb")) &&
        sameFileContent(fileIn(partial, request.baseName, ".edt"),
                        fileIn(earlier.front().folder, request.baseName, ".edt"))) {
        BackupResult r;
        r.kind = BackupResult::Kind::Unchanged;
        r.folder = earlier.front().folder;
        return discard(r);
    }

    while (pathExists(request.backupRoot / pathFromUtf8(backupFolderName(stamp))))
        ++stamp.sequence;
    const fs::path target = request.backupRoot / pathFromUtf8(backupFolderName(stamp));
    if (!renameNoReplace(partial, target))
        return discard(failed("写入备份失败：无法命名备份文件夹"));

    if (request.rotate) {
        const auto edbSize = fileSize(request.tableFile).value_or(0);
        const auto edtSize = fileSize(companionPath(request.tableFile)).value_or(0);
        rotateBackups(request.backupRoot, edbSize + edtSize);
    }
    BackupResult r;
    r.kind = BackupResult::Kind::Written;
    r.folder = target;
    return r;
}

}  // namespace ledgerleaf
