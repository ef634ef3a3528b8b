/*
 * Handles memo saves that fail, and keeps the typed text in the kept-text file while it does. keep
 * and forget manage that file around a snapshot of its earlier contents. writeFailed decides
 * whether to wait (a lock held by another program, for up to kGiveUpSeconds) or to end the
 * program, and while waiting it starts a single-shot timer that calls retry_. saved ends the wait
 * and puts the file back. changedOutside reopens the diary, merges the typed text into its day,
 * reloads the desk through reload_ and puts the cursor back; when the put-back write fails, it
 * falls through to writeFailed.
 */
#include "desk/save_trouble.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>
#include <algorithm>

#include "core/date_time.h"
#include "core/utf8_path.h"
#include "desk/desk_services.h"
#include "desk/memo_panel.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/program_exit.h"
#include "store/memo_database.h"
#include "store/record_facility.h"
#include "store/sqlite_connection.h"
#include "store/table_format.h"

namespace ledgerleaf {

namespace {

// While the diary is held, each try waits only this long for the other program, so the editor
// keeps taking keys between the tries.
constexpr std::chrono::milliseconds kWaitingLockWait{100};
// The clock counts in days, so differences are multiplied by this value to get seconds. For
// example, 0.0005 days × 86400 = 43.2 seconds, which is still under kGiveUpSeconds.
constexpr double kSecondsPerDay = 86400;

// The kept file's name is mentioned only when the keep write succeeded.
std::string reopenFailed(const std::string& detail, const std::filesystem::path& keptFile,
                         bool kept) {
    std::string text =
        "日记文件已被其他程序更换或改写，本程序未能重新打开它（" + detail + "），程序将退出。";
    if (kept)
        text += "\r\n您刚才输入的文字没有丢失，已保留在程序文件夹的“" +
                utf8FromPath(keptFile.filename()) + "”中，下次启动时可以放回当天。";
    return text;
}

// When bothChanged is set, the note adds that both texts were kept, the other side's text first.
std::string changedOutsideNote(double day, bool bothChanged) {
    std::string text =
        "日记文件在本程序打开期间被其他程序（例如同步软件）更换或改写。本程序没有覆盖它，"
        "已重新打开日记，并把您刚才输入的文字放回" +
        dateText(day) + "的备忘中。";
    if (bothChanged)
        text +=
            "\r\n这一天的备忘在另一处也有改动，两处的文字都已保留：另一处的在前，您输入的在后。";
    return text;
}

}  // namespace

SaveTrouble::SaveTrouble(MemoPanel& memo, DeskServices& services, std::function<void()> retry,
                         std::function<void()> reload)
    : memo_(memo), services_(services), retry_(std::move(retry)), reload_(std::move(reload)) {
    // The timer is parented to this object. Being single-shot, it fires once for each start in
    // writeFailed.
    retryTimer_ = new QTimer(this);
    retryTimer_->setSingleShot(true);
    retryTimer_->setInterval(services_.saveRetryMilliseconds);
    connect(retryTimer_, &QTimer::timeout, this, [this] { retry_(); });
}

SaveTrouble::~SaveTrouble() = default;

// The file is read only the first time. Every keep rewrites it as that snapshot plus this one
// text, so a newer text replaces the previous one instead of piling up. kept_ reflects only the
// last write.
void SaveTrouble::keep(double day, const std::string& text) {
    const auto file = keptTextFile(services_.programDir);
    if (!earlierKept_)
        earlierKept_ = readKeptTexts(file);
    std::vector<KeptText> entries = *earlierKept_;
    entries.push_back({datePart(day), text});
    kept_ = writeKeptTexts(file, entries);
}

void SaveTrouble::forget() {
    // If nothing was kept, there is nothing to restore. The snapshot and the flag are dropped only
    // when the restoring write succeeds; otherwise a later call tries again.
    if (!earlierKept_)
        return;
    if (writeKeptTexts(keptTextFile(services_.programDir), *earlierKept_)) {
        earlierKept_.reset();
        kept_ = false;
    }
}

void SaveTrouble::end(const std::string& message) {
    // The timer is stopped so that no retry fires while the ending message is up.
    retryTimer_->stop();
    services_.dialogs.endingMessage(message, "信息：");
    services_.db.close_all();
    services_.exit.end(0);
}

bool SaveTrouble::writeFailed(double day, const std::string& text, const char* message) {
    // The text is safe in a file before anything else happens: a message, the wait, a crash.
    keep(day, text);
    RecordFacility& facility = services_.db.facility();
    // The diary counts as held only when a facility is current and its last failure was a lock.
    const bool held = facility.has_current() && facility.last_failure_was_lock();
    const double now = services_.clock.now();
    // The start time is set only at the first held failure, so the give-up time counts from there,
    // not from each retry.
    if (held && !waitingSince_)
        waitingSince_ = now;
    // A failure that is not a lock ends the program at once, even in the middle of a wait. A held
    // diary ends it once 60 seconds have passed since the first held failure.
    if (!held || (now - *waitingSince_) * kSecondsPerDay >= kGiveUpSeconds) {
        end(message);
        return false;
    }
    // Each retry blocks only briefly. saved restores the normal lock wait.
    facility.set_lock_wait(kWaitingLockWait);
    memo_.showSaveNote(QString::fromUtf8(kWaitingNote));
    retryTimer_->start();
    return true;
}

void SaveTrouble::saved() {
    // The wait state is reset only when a wait was running.
    if (waitingSince_) {
        waitingSince_.reset();
        retryTimer_->stop();
        services_.db.facility().set_lock_wait(SqliteConnection::kLockWait);
        memo_.restoreSaveStatusText();
    }
    // Anything kept for this save is no longer needed once the text is in the diary.
    if (kept_ || earlierKept_)
        forget();
}

bool SaveTrouble::reopen() {
    MemoDatabase& db = services_.db;
    // The open handle is closed first, so that open reads the replaced files.
    db.facility().close(kMemoDatabaseName);
    StoreResult opened = db.open();
    // A password is asked for only for an encrypted diary. The loop ends on cancel, on success, or
    // on any error other than a wrong password.
    if (!opened && db.facility().is_encrypted(kMemoDatabaseName)) {
        std::string prompt = "日记文件已被其他程序更换，请输入日记的密码以重新打开：";
        for (;;) {
            const std::optional<std::string> password = services_.dialogs.input(prompt, kAttention);
            if (!password)
                break;
            opened = db.open(*password);
            if (opened || opened.error != open_error::kWrongPassword)
                break;
            prompt = "密码错误，请重新输入日记的密码：";
        }
    }
    // Failing to reopen ends the program. The message names the kept file only if the keep write
    // succeeded.
    if (!opened) {
        end(reopenFailed(opened.error, keptTextFile(services_.programDir), kept_));
        return false;
    }
    return true;
}

void SaveTrouble::typedWhileWaiting(double day, const std::string& text) {
    keep(day, text);
}

bool SaveTrouble::changedOutside(double day, const std::string& text,
                                 const std::optional<std::string>& base) {
    keep(day, text);
    // Where the user was typing, so that the next key lands there once the day is shown again.
    auto* editor = qobject_cast<QPlainTextEdit*>(memo_.editorWidget());
    // The cursor position and the text length are taken before reopen and reload replace the
    // editor's contents. The length is counted in UTF-16 units, the same units that QTextCursor
    // positions use.
    const int typedAt = editor ? editor->textCursor().position() : 0;
    const int typedLength = static_cast<int>(QString::fromStdString(text).size());
    if (!reopen())
        return false;
    MemoDatabase& db = services_.db;
    // The other side's text is the day's memo in the reopened diary, or empty when the day has no
    // record there.
    const std::string theirs = db.find_day(day) ? db.read_memo() : std::string();
    const std::string merged = mergeKeptText(base, theirs, text);
    // bothChanged is true when the merge had to add text from the other side.
    const bool bothChanged = merged != text;
    const bool ok = putBackKeptText(db, {day, text}, base);
    reload_();
    if (!ok)
        memo_.showMemo(QString::fromStdString(merged));
    if (editor) {
        // The user's text stands at the end of what the day shows now; the cursor goes back
        // into it once the day has been shown again (the calendar's queued events load it).
        const bool typedAtEnd = merged.ends_with(text);
        const auto placeCursor = [editor, typedAtEnd, typedLength, typedAt] {
            const int shown = static_cast<int>(editor->toPlainText().size());
            // For example, if 10 characters are shown and the user typed 4, with the cursor 2 in,
            // then at = 10 - 4 + 2 = 8. If the typed text is not at the end, the cursor goes to
            // the end instead. The clamp covers a shorter text.
            const int at = typedAtEnd ? shown - typedLength + typedAt : shown;
            QTextCursor cursor = editor->textCursor();
            cursor.setPosition(std::clamp(at, 0, shown));
            editor->setTextCursor(cursor);
        };
        placeCursor();
        // Placing the cursor again after the queued events means the day's reload cannot leave it
        // elsewhere.
        QMetaObject::invokeMethod(editor, placeCursor, Qt::QueuedConnection);
    }
    if (!ok) {
        // The reopened diary is held as well: the merged text waits in the editor like any
        // other change.
        if (!writeFailed(day, merged, "保存当前编辑信息失败，请检查数据库文件是否存在。"))
            return false;
        services_.dialogs.message(changedOutsideNote(day, bothChanged), kAttention);
        // The note is shown, but the result is false because the text still waits for a save.
        return false;
    }
    // The text is now on its day, so the kept file goes back to its earlier contents.
    forget();
    services_.dialogs.message(changedOutsideNote(day, bothChanged), kAttention);
    return true;
}

}  // namespace ledgerleaf
