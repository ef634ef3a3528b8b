#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "desk/kept_text.h"

class QTimer;

namespace ledgerleaf {

class MemoPanel;
struct DeskServices;

// What the memo saver does when a save cannot go through as usual. Nothing the user typed is
// lost on any of these roads:
//
// - Another program holds the diary (a sync client uploading it, a virus scanner): the text
//   stays in the editor and in the kept-text file beside the diary, the save status label
//   says so, and the save is tried again every retry interval and with every new key. Only
//   when the diary stays held for kGiveUpSeconds does the save's message come, and the
//   program ends; the kept-text file then holds the text for the next start.
// - Any other failed write: the text goes to the kept-text file, then the message, then the
//   end, as before.
// - The diary's files were replaced or rewritten by another program since this program last
//   wrote them: nothing is written over them. The diary is opened again, the typed text is put
//   back on its day (after the other side's text where that day changed there too), the desk
//   shows the diary afresh, and the user is told once.
class SaveTrouble : public QObject {
    Q_OBJECT
  public:
    static constexpr double kGiveUpSeconds = 60;
    // The text of the save status label while the diary is held by another program.
    static constexpr const char* kWaitingNote =
        "日记文件正被其他程序占用，文字已保留，稍后自动保存";

    // `retry` asks for another save of the waiting change; `reload` shows the diary afresh
    // after it was opened again.
    SaveTrouble(MemoPanel& memo, DeskServices& services, std::function<void()> retry,
                std::function<void()> reload);
    ~SaveTrouble() override;

    // The save of `text` on `day` failed with the Part's `message`. True while the saver should
    // keep the change waiting (a retry is coming); false when the program is ending.
    bool writeFailed(double day, const std::string& text, const char* message);
    // A save went through: the waiting ends, the text kept for it is no longer needed.
    void saved();
    // A key typed while the save waits: the kept text follows the editor.
    void typedWhileWaiting(double day, const std::string& text);
    bool waiting() const { return waitingSince_.has_value(); }
    // While waiting: whether the waiting text is in the kept-text file beside the diary.
    bool keptInFile() const { return waiting() && kept_; }

    // The diary's files changed outside (see above). `base` is the day's memo as this program
    // last read or wrote it, when known. True when the text is back on its day; false while
    // it waits for a save (writeFailed's road) or when the program is ending.
    bool changedOutside(double day, const std::string& text,
                        const std::optional<std::string>& base);

  private:
    void keep(double day, const std::string& text);
    void forget();
    void end(const std::string& message);
    // Opens the diary again after its files changed; asks for the password of a protected one.
    bool reopen();

    MemoPanel& memo_;
    DeskServices& services_;
    std::function<void()> retry_;
    std::function<void()> reload_;
    QTimer* retryTimer_ = nullptr;
    // When the diary was first found held, by the program's clock.
    std::optional<double> waitingSince_;
    // What the kept-text file held before this run kept anything in it.
    std::optional<std::vector<KeptText>> earlierKept_;
    bool kept_ = false;
};

}  // namespace ledgerleaf
