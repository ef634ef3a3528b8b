#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace ledgerleaf {

// One SQLite connection, closed when the object goes away. Failures come back as false with
// the engine's message in lastError(); nothing here throws.
//
// Other programs may hold a lock on the files for a moment (a backup, a file-sync client, a
// virus scanner, sqlite3 reading the diary). Every statement waits for such a lock, and a
// transaction started over, for at most kLockWait in all before it reports the failure.
class SqliteConnection {
  public:
    // The longest time a statement or a transaction waits for another program's lock.
    static constexpr std::chrono::milliseconds kLockWait{3000};
    // The most work (SQLite virtual machine steps) one statement may do before it is
    // interrupted (SQLITE_INTERRUPT). The program's own statements stay far below it even on
    // a diary of decades (a scan of all memos takes a few hundred thousand steps); it only
    // stops what a damaged or planted file could make a statement do. About a second of work.
    static constexpr long long kStatementWork = 100'000'000;
    // How often, in steps, the work is counted.
    static constexpr int kProgressStep = 10'000;

    SqliteConnection() = default;
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // A file that could only be opened read-only (held by another program for longer than a
    // short wait, or a read-only file) fails to open in the writing modes.
    enum class Mode {
        ReadWrite,  // an existing file; never creates one
        Create,     // made when it is missing
        ReadOnly,
    };
    bool open(const std::filesystem::path& file, Mode mode);
    // Closes the connection; the empty journals kept by useTableJournal() are removed first.
    void close();
    bool isOpen() const { return db_ != nullptr; }

    // Runs one or more statements without results.
    bool exec(const std::string& sql);
    // Attaches another file under `schema` (with the open mode of this connection; in a writing
    // mode a file that could only be attached read-only fails as in open()).
    bool attach(const std::filesystem::path& file, const std::string& schema);

    // Transactions. begin() is deferred, so a change that touches only one file commits that
    // file alone.
    bool begin() { return exec("BEGIN"); }
    bool commit();
    void rollback();
    bool inTransaction() const;
    // begin(), `body`, commit() as one change. When a lock held by another program stops it,
    // it is rolled back and started over until kLockWait has passed; any other failure rolls
    // back at once. On failure the transaction is rolled back and lastError() says why.
    // `body` may run more than once and must start from scratch each time.
    bool transaction(const std::function<bool()>& body);

    // Full sync, rollback journal deleted after each commit, secure delete on `schema`: for a
    // new file written once.
    bool applyDurablePragmas(const std::string& schema);
    // Sync level and secure delete of an open table's file; writes nothing.
    bool applyTableSync(const std::string& schema);
    // The journal mode of an open table's file (see the .cpp for why); may write the file when
    // another program left it in another mode.
    bool useTableJournal(const std::string& schema);

    // Shortens (or restores) the wait for another program's lock, for this connection.
    void setLockWait(std::chrono::milliseconds wait) { lockWait_ = wait; }
    // Whether the last failure was another program's lock that outlasted the wait.
    bool lastFailedOnLock() const { return failedOnLock(); }

    sqlite3* handle() const { return db_; }
    const std::string& lastError() const { return lastError_; }
    // The extended result code of the last failure.
    int lastCode() const { return lastCode_; }
    void noteFailure();

  private:
    using Clock = std::chrono::steady_clock;
    static int onBusy(void* self, int attempt);
    static int onStatement(unsigned type, void* self, void* statement, void* sql);
    static int onProgress(void* self);
    bool failedOnLock() const;

    sqlite3* db_ = nullptr;
    std::string lastError_;
    int lastCode_ = 0;
    // The end of the wait of the running transaction(); outside one, each lock wait has its
    // own kLockWait from its start.
    std::optional<Clock::time_point> deadline_;
    Clock::time_point waitStart_;
    bool closing_ = false;
    // Progress calls since the running statement started.
    long long statementSteps_ = 0;
    std::chrono::milliseconds lockWait_ = kLockWait;
    std::vector<std::string> keptJournals_;
    bool readOnly_ = false;
};

}  // namespace ledgerleaf
