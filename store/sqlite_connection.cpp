#include "store/sqlite_connection.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

#include "core/utf8_path.h"
#include "store/sqlite_statement.h"

namespace ledgerleaf {

namespace {

// Pauses between two looks at a lock, in milliseconds: short at first, since most locks of
// other programs last a moment.
constexpr std::array<int, 7> kLockPolls = {1, 2, 5, 10, 20, 50, 100};

// The journal of an open table. Syncs per commit of one keystroke (a memo changed in the
// companion file), counted with strace on Linux; Windows has no folder sync:
//
//   DELETE,   synchronous FULL     4: the journal twice, its folder, the file (used before)
//   DELETE,   synchronous NORMAL   3: the journal, its folder, the file; create + delete
//   PERSIST,  synchronous NORMAL   4: as DELETE NORMAL, plus the cleared journal header
//   TRUNCATE, synchronous NORMAL   3: the journal, its folder, the file (2 on Windows)
//   TRUNCATE, exclusive locking    2: the journal stays open, so no folder sync
//   WAL                            1: but a change of both files is then no longer atomic
//
// We take TRUNCATE with synchronous NORMAL:
// - A change of both files (add a record, password, clear) still commits through a
//   super-journal, atomically across the pair; WAL would give that up.
// - NORMAL syncs the journal once instead of twice. FULL's extra sync keeps a journal header
//   from reaching the disk before the pages it counts; the file itself is written only after
//   the one sync, every journal page carries a checksum, and a torn journal can therefore only
//   play back what the file still holds.
// - The emptying of the journal at the end of a commit is not synced (nor was DELETE's
//   unlink): a power cut just after a commit may roll that commit back at the next open,
//   never leave a mixture.
// - The journal is emptied, not deleted, so there is no file create and delete per keystroke
//   (slow on a USB stick and under a virus scanner). close() removes the empty file.
// - No exclusive locking: it would keep every other reader (a backup, a file-sync client, a
//   second connection of our own) out for as long as the diary is open, and it keeps old
//   pages in the journal (plaintext after a password has just been set).
// On POSIX SQLite syncs the folder each time it opens the journal, which outside exclusive
// locking is once per transaction: 2 syncs of file content plus 1 folder sync per keystroke.
constexpr const char* kTableJournalMode = "TRUNCATE";
constexpr const char* kTableSync = "NORMAL";

// When another program holds a file open for a moment (a virus scanner or a sync client on
// Windows), SQLite quietly opens it read-only instead, and every change would fail later. Such
// an open is tried again for a short, bounded time and then refused.
constexpr auto kHeldFileWait = std::chrono::milliseconds(2500);
constexpr auto kHeldFilePause = std::chrono::milliseconds(50);
constexpr const char* kOnlyReadOnly = "文件只能只读打开（可能正被其他程序占用，或为只读文件）";

}  // namespace

SqliteConnection::~SqliteConnection() {
    close();
}

bool SqliteConnection::open(const std::filesystem::path& file, Mode mode) {
    close();
    int flags = SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOMUTEX;
    flags |= mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (mode == Mode::Create)
        flags |= SQLITE_OPEN_CREATE;
    const std::string name = utf8FromPath(file);
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const int rc = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
        if (rc != SQLITE_OK) {
            lastCode_ = rc;
            lastError_ = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            sqlite3_close_v2(db_);
            db_ = nullptr;
            return false;
        }
        if (mode == Mode::ReadOnly || sqlite3_db_readonly(db_, "main") != 1)
            break;
        sqlite3_close_v2(db_);
        db_ = nullptr;
        if (std::chrono::steady_clock::now() - start >= kHeldFileWait) {
            lastCode_ = SQLITE_READONLY;
            lastError_ = kOnlyReadOnly;
            return false;
        }
        std::this_thread::sleep_for(kHeldFilePause);
    }
    readOnly_ = mode == Mode::ReadOnly;
    // A diary folder may come from anywhere, so its files are untrusted input. Guard the schema
    // against being edited through ordinary statements, check cell sizes while reading
    // (catches damaged pages early), never run code from the schema: no triggers and no views
    // at all (the program uses neither; a planted trigger would run inside our own writes, a
    // recursive view put in place of a table would never end), and no statement works for
    // longer than kStatementWork.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &SqliteConnection::onStatement, this);
    sqlite3_progress_handler(db_, kProgressStep, &SqliteConnection::onProgress, this);
    sqlite3_busy_handler(db_, &SqliteConnection::onBusy, this);
    exec("PRAGMA cell_size_check=ON");
    return true;
}

void SqliteConnection::close() {
    if (!db_)
        return;
    // Back to DELETE mode removes the empty journal. Only tidying: a journal still in use by
    // a rollback stays, and nobody waits for a lock here.
    closing_ = true;
    if (!inTransaction() && !keptJournals_.empty()) {
        // Where open files cannot be deleted (Windows), SQLite keeps an emptied journal open
        // between transactions, so another connection to the diary may still hold it and the
        // delete fails; SQLite would retry that for over a second per file. Tidying is not worth
        // a wait: while it runs, SQLite's retries of failed file operations (its own setting,
        // per process, read by its Windows layer only) are cut to one short retry. An empty
        // journal left behind is never played back.
        int kept[2] = {-1, -1};  // asks for the current count and delay
        const bool retriesKnown =
            sqlite3_file_control(db_, "main", SQLITE_FCNTL_WIN32_AV_RETRY, kept) == SQLITE_OK;
        int brief[2] = {1, 1};
        if (retriesKnown)
            sqlite3_file_control(db_, "main", SQLITE_FCNTL_WIN32_AV_RETRY, brief);
        for (const auto& schema : keptJournals_)
            exec("PRAGMA " + schema + ".journal_mode=DELETE");
        if (retriesKnown)
            sqlite3_file_control(db_, "main", SQLITE_FCNTL_WIN32_AV_RETRY, kept);
    }
    keptJournals_.clear();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    closing_ = false;
    deadline_.reset();
}

int SqliteConnection::onBusy(void* self, int attempt) {
    auto& c = *static_cast<SqliteConnection*>(self);
    const Clock::time_point now = Clock::now();
    if (attempt == 0)
        c.waitStart_ = now;
    const Clock::time_point limit = c.deadline_ ? *c.deadline_ : c.waitStart_ + c.lockWait_;
    if (c.closing_ || now >= limit)
        return 0;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(limit - now).count();
    const int pause = kLockPolls[std::min<std::size_t>(attempt, kLockPolls.size() - 1)];
    sqlite3_sleep(static_cast<int>(std::min<long long>(pause, left)));
    return 1;
}

int SqliteConnection::onStatement(unsigned, void* self, void*, void*) {
    // Called as each statement (or a statement that one runs inside, as VACUUM does) starts.
    static_cast<SqliteConnection*>(self)->statementSteps_ = 0;
    return 0;
}

int SqliteConnection::onProgress(void* self) {
    auto& c = *static_cast<SqliteConnection*>(self);
    return ++c.statementSteps_ > kStatementWork / kProgressStep ? 1 : 0;
}

bool SqliteConnection::failedOnLock() const {
    return (lastCode_ & 0xff) == SQLITE_BUSY;
}

void SqliteConnection::noteFailure() {
    lastCode_ = db_ ? sqlite3_extended_errcode(db_) : SQLITE_MISUSE;
    lastError_ = db_ ? sqlite3_errmsg(db_) : "no connection";
}

bool SqliteConnection::exec(const std::string& sql) {
    if (!db_)
        return false;
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        lastCode_ = sqlite3_extended_errcode(db_);
        lastError_ = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool SqliteConnection::attach(const std::filesystem::path& file, const std::string& schema) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        {
            SqliteStatement st(*this, "ATTACH DATABASE ?1 AS " + schema);
            st.bindText(1, utf8FromPath(file));
            if (!st.run())
                return false;
        }
        if (readOnly_ || sqlite3_db_readonly(db_, schema.c_str()) != 1)
            return true;
        exec("DETACH DATABASE " + schema);
        if (std::chrono::steady_clock::now() - start >= kHeldFileWait) {
            lastCode_ = SQLITE_READONLY;
            lastError_ = kOnlyReadOnly;
            return false;
        }
        std::this_thread::sleep_for(kHeldFilePause);
    }
}

bool SqliteConnection::commit() {
    if (exec("COMMIT"))
        return true;
    const int code = lastCode_;
    const std::string error = lastError_;
    rollback();
    lastCode_ = code;
    lastError_ = error;
    return false;
}

void SqliteConnection::rollback() {
    if (db_ && !sqlite3_get_autocommit(db_))
        exec("ROLLBACK");
}

bool SqliteConnection::inTransaction() const {
    return db_ && !sqlite3_get_autocommit(db_);
}

bool SqliteConnection::transaction(const std::function<bool()>& body) {
    struct DeadlineReset {
        std::optional<Clock::time_point>& deadline;
        ~DeadlineReset() { deadline.reset(); }
    } reset{deadline_};
    deadline_ = Clock::now() + lockWait_;
    for (int attempt = 0;; ++attempt) {
        if (begin() && body() && commit())
            return true;
        const int code = lastCode_;
        const std::string error = lastError_;
        rollback();
        lastCode_ = code;
        lastError_ = error;
        // Another program's lock that the busy wait could not sit out (it holds the write lock
        // we need while we read): step back so it can finish, then start over.
        if (!failedOnLock() || Clock::now() >= *deadline_)
            return false;
        const int pause = kLockPolls[std::min<std::size_t>(attempt, kLockPolls.size() - 1)];
        sqlite3_sleep(pause);
    }
}

bool SqliteConnection::applyDurablePragmas(const std::string& schema) {
    return exec("PRAGMA " + schema + ".journal_mode=DELETE") &&
           exec("PRAGMA " + schema + ".synchronous=FULL") &&
           exec("PRAGMA " + schema + ".secure_delete=ON");
}

bool SqliteConnection::applyTableSync(const std::string& schema) {
    return exec("PRAGMA " + schema + ".synchronous=" + kTableSync) &&
           exec("PRAGMA " + schema + ".secure_delete=ON");
}

bool SqliteConnection::useTableJournal(const std::string& schema) {
    if (!exec("PRAGMA " + schema + ".journal_mode=" + kTableJournalMode))
        return false;
    keptJournals_.push_back(schema);
    return true;
}

}  // namespace ledgerleaf
