#include "desk_test_base.h"

#include <sqlite3.h>
#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <future>

#include "core/utf8_path.h"

namespace ledgerleaf::test {

LockedDiary::LockedDiary(const std::filesystem::path& programDir) {
    sqlite3_open(utf8FromPath(programDir / "ledgerleaf.edb").c_str(), &db_);
    const std::string attach =
        "ATTACH DATABASE '" + utf8FromPath(programDir / "ledgerleaf.edt") + "' AS edt;";
    // The .edt is attached first so that the single exclusive transaction below locks both files
    // at once.
    sqlite3_exec(db_, attach.c_str(), nullptr, nullptr, nullptr);
    ok_ = sqlite3_exec(db_, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr) == SQLITE_OK;
}

LockedDiary::~LockedDiary() {
    // Rolling back ends the lock without changing either file.
    sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
}

void sendKeys(QWidget* target, const QString& text) {
    for (const QChar ch : text) {
        const bool erase = ch == QChar('\b');
        // Backspace is sent as its key with no text; every other character goes as key 0 carrying
        // the character as text, which is how Chinese characters get through.
        const int key = erase ? Qt::Key_Backspace : 0;
        const QString typed = erase ? QString() : QString(ch);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, typed);
        QCoreApplication::sendEvent(target, &release);
    }
}

void typeText(QWidget* target, const QString& text) {
    for (const QChar ch : text) {
        sendKeys(target, QString(ch));
        // Settling after each character lets timers and queued slots run between keys, unlike
        // sendKeys.
        settle();
    }
}

ReaderHold::ReaderHold(const std::filesystem::path& file, std::chrono::milliseconds hold) {
    std::promise<bool> holding;
    std::future<bool> held = holding.get_future();
    thread_ = std::thread([file, hold, holding = std::move(holding)]() mutable {
        sqlite3* db = nullptr;
        const bool opened = sqlite3_open_v2(utf8FromPath(file).c_str(), &db, SQLITE_OPEN_READONLY,
                                            nullptr) == SQLITE_OK;
        sqlite3_stmt* st = nullptr;
        // BEGIN alone is deferred in SQLite and locks nothing; stepping the SELECT to a row is
        // what takes the shared lock.
        const bool locked =
            opened && sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema", -1, &st, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW;
        sqlite3_finalize(st);
        // This is reported before the sleep, so the constructor returns once the lock is held or
        // has failed, and the hold counts from then.
        holding.set_value(locked);
        if (locked)
            std::this_thread::sleep_for(hold);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    });
    ok_ = held.get();
}

ReaderHold::~ReaderHold() {
    release();
}

void ReaderHold::release() {
    // The joinable check lets release() be called before the destructor without joining twice.
    if (thread_.joinable())
        thread_.join();
}

Bytes pictureBytes(const char* format, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return Bytes(bytes.begin(), bytes.end());
}

}  // namespace ledgerleaf::test
