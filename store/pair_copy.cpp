#include "store/pair_copy.h"

#include <sqlite3.h>

#include <thread>

#include "store/sqlite_connection.h"

namespace ledgerleaf {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Pages copied per step (4 KB each): small enough that a run ends close to its budget and that
// another connection waiting for the read lock hardly notices a step.
constexpr int kPagesPerStep = 16;
// How often a busy source is tried again, after a short pause, by a copy without a budget.
constexpr int kBusyRetries = 3;
constexpr auto kBusyPause = std::chrono::milliseconds(20);
// How often the last steps are tried again when another connection changed the pair just
// before them; after that the rest is copied under the read lock, whatever it takes.
constexpr int kFinalAttempts = 4;
// How many runs in a row may find the source busy before the copy fails.
constexpr int kBusyRuns = 5;
// How often a file may be started over because it was finished outside the last steps.
constexpr int kMaxStartsOver = 8;

// Whether the connection is between uses: no transaction open and no statement in the middle
// of its rows. A run that comes while the connection is in use (its owner waits in an event
// loop in the middle of a change or a read) must not touch it: a step would fail, and the read
// lock of the last steps would end the owner's transaction.
bool betweenUses(sqlite3* db) {
    if (!sqlite3_get_autocommit(db))
        return false;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
        if (sqlite3_stmt_busy(s))
            return false;
    return true;
}

}  // namespace

// One file of the pair copied into its target.
class PairCopy::FileCopy {
  public:
    enum class Step { Ok, Done, Busy, Error };

    ~FileCopy() { finish(); }

    bool start(SqliteConnection& source, const std::string& schema, const fs::path& target,
               bool sync) {
        source_ = &source;
        schema_ = schema;
        if (!dest_.open(target, SqliteConnection::Mode::Create) ||
            !dest_.exec(std::string("PRAGMA journal_mode=OFF; PRAGMA synchronous=") +
                        (sync ? "FULL" : "OFF"))) {
            error_ = dest_.lastError();
            return false;
        }
        return begin();
    }

    // Drops what was copied and copies the file again from its start into the same target
    // (the backup replaces the target's whole content when it is done).
    bool startOver() {
        if (++startsOver_ > kMaxStartsOver) {
            error_ = "日记在备份期间不断变化";
            return false;
        }
        sqlite3_backup_finish(backup_);
        backup_ = nullptr;
        done_ = false;
        return begin();
    }

    // Copies up to `pages` pages (all that remain for -1). With `waitForBusy`, a busy source is
    // tried again a few times after a short pause before it counts as an error.
    Step step(int pages, bool waitForBusy) {
        int rc = sqlite3_backup_step(backup_, pages);
        for (int retry = 0;
             waitForBusy && (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && retry < kBusyRetries;
             ++retry) {
            std::this_thread::sleep_for(kBusyPause);
            rc = sqlite3_backup_step(backup_, pages);
        }
        if (rc == SQLITE_DONE) {
            done_ = true;
            return Step::Done;
        }
        if (rc == SQLITE_OK)
            return Step::Ok;
        if (!waitForBusy && (rc == SQLITE_BUSY || rc == SQLITE_LOCKED))
            return Step::Busy;
        error_ = sqlite3_errstr(rc);
        return Step::Error;
    }

    int remaining() const { return done_ ? 0 : sqlite3_backup_remaining(backup_); }
    bool done() const { return done_; }
    const std::string& error() const { return error_; }

    // Ends the copy and closes the target; true when the copy was complete.
    bool finish() {
        if (!backup_)
            return done_ && error_.empty();
        const int rc = sqlite3_backup_finish(backup_);
        backup_ = nullptr;
        if (rc != SQLITE_OK && error_.empty())
            error_ = sqlite3_errstr(rc);
        dest_.close();
        return rc == SQLITE_OK && done_;
    }

  private:
    bool begin() {
        backup_ = sqlite3_backup_init(dest_.handle(), "main", source_->handle(), schema_.c_str());
        if (!backup_) {
            error_ = sqlite3_errmsg(dest_.handle());
            return false;
        }
        // The first step takes the source's page count, so that remaining() tells the truth.
        return step(0, true) != Step::Error;
    }

    SqliteConnection* source_ = nullptr;
    std::string schema_;
    SqliteConnection dest_;
    sqlite3_backup* backup_ = nullptr;
    bool done_ = false;
    int startsOver_ = 0;
    std::string error_;
};

PairCopy::PairCopy(SqliteConnection& source, std::string companionSchema, bool syncTargets)
    : source_(source), companionSchema_(std::move(companionSchema)), syncTargets_(syncTargets) {}

PairCopy::~PairCopy() = default;

bool PairCopy::start(const fs::path& tableTarget, const fs::path& companionTarget) {
    table_ = std::make_unique<FileCopy>();
    companion_ = std::make_unique<FileCopy>();
    if (!table_->start(source_, "main", tableTarget, syncTargets_)) {
        error_ = table_->error();
        return false;
    }
    if (!companion_->start(source_, companionSchema_, companionTarget, syncTargets_)) {
        error_ = companion_->error();
        return false;
    }
    return true;
}

CopyProgress PairCopy::fail(const std::string& text) {
    if (error_.empty())
        error_ = text.empty() ? std::string("未知错误") : text;
    if (table_)
        table_->finish();
    if (companion_)
        companion_->finish();
    return CopyProgress::Failed;
}

bool PairCopy::finishBoth() {
    const bool a = table_->finish();
    const bool b = companion_->finish();
    if (!a || !b) {
        error_ = !table_->error().empty() ? table_->error() : companion_->error();
        return false;
    }
    return true;
}

CopyProgress PairCopy::run(std::chrono::microseconds budget, BusySource busy) {
    if (done_)
        return CopyProgress::Done;
    if (!error_.empty() || !table_ || !companion_)
        return fail(error_);
    if (!betweenUses(source_.handle()))
        return busy == BusySource::TryNextRun ? CopyProgress::More : fail("日记数据库正在使用中");
    const bool bounded = budget.count() > 0;
    const bool wait = busy == BusySource::WaitThenFail;
    const Clock::time_point until = Clock::now() + budget;
    const auto timeUp = [&] { return bounded && Clock::now() >= until; };
    const auto busyRun = [&] {
        return ++busyRuns_ > kBusyRuns ? fail(sqlite3_errstr(SQLITE_BUSY)) : CopyProgress::More;
    };
    FileCopy* copies[] = {table_.get(), companion_.get()};
    for (;;) {
        // Most pages, a few at a time. A file finished here was finished outside the common
        // read lock (its source shrank meanwhile) and could miss a later change: it is copied
        // again.
        for (bool more = true; more;) {
            more = false;
            for (FileCopy* copy : copies) {
                if (copy->remaining() <= kPagesPerStep && !copy->done())
                    continue;
                const FileCopy::Step step =
                    copy->done() ? FileCopy::Step::Done : copy->step(kPagesPerStep, wait);
                if (step == FileCopy::Step::Error)
                    return fail(copy->error());
                if (step == FileCopy::Step::Busy)
                    return busyRun();
                if (step == FileCopy::Step::Done && !copy->startOver())
                    return fail(copy->error());
                more = true;
            }
            if (more)
                busyRuns_ = 0;
            if (more && timeUp())
                return CopyProgress::More;
        }
        // The last pages of both files under one read lock.
        if (!source_.exec("BEGIN; SELECT count(*) FROM main.sqlite_schema; SELECT count(*) FROM " +
                          companionSchema_ + ".sqlite_schema")) {
            const int code = source_.lastCode() & 0xff;
            const std::string why = source_.lastError();
            source_.rollback();
            if (!wait && (code == SQLITE_BUSY || code == SQLITE_LOCKED))
                return busyRun();
            return fail(why);
        }
        bool fresh = true;
        for (FileCopy* copy : copies) {
            const FileCopy::Step step = copy->step(0, wait);
            if (step == FileCopy::Step::Error) {
                source_.rollback();
                return fail(copy->error());
            }
            if (step == FileCopy::Step::Busy || copy->remaining() > kPagesPerStep)
                fresh = false;
        }
        if (!fresh && ++finalAttempts_ < kFinalAttempts) {
            source_.rollback();  // another connection changed the pair: the rest in steps again
            if (timeUp())
                return CopyProgress::More;
            continue;
        }
        bool ok = true;
        for (FileCopy* copy : copies)
            ok = ok && copy->step(-1, true) == FileCopy::Step::Done;
        source_.rollback();
        if (!ok)
            return fail(table_->error().empty() ? companion_->error() : table_->error());
        if (!finishBoth())
            return fail(error_);
        done_ = true;
        // The copy read every page of both files through the source's cache; what it does not
        // need any more goes back (the diary's own connection would keep megabytes of them).
        sqlite3_db_release_memory(source_.handle());
        return CopyProgress::Done;
    }
}

}  // namespace ledgerleaf
