#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace ledgerleaf {

class MemoPanel;
class PicturePanel;
struct DeskServices;
struct DeskState;
class MonthList;
class SaveTrouble;

// Writes every change of the memo editor to the selected day's record, together with the
// picture shown in the picture box. There is no save command.
//
// A change only marks the day as changed and asks for a save once the events already waiting
// have been handled (`scheduleSave`); the save writes the editor's whole text, so one commit
// covers every key that arrived meanwhile, however fast they come. Every path that changes the
// day or reads the record calls flush() first.
//
// A save that cannot go through (the diary held or replaced by another program) is handed to
// SaveTrouble: the change then stays waiting and nothing typed is lost.
class MemoSaver {
  public:
    MemoSaver(MemoPanel& memo, const PicturePanel& picture, DeskServices& services,
              DeskState& state, MonthList& monthList, std::function<void()> scheduleSave);
    ~MemoSaver();
    // How the desk shows the diary afresh after it had to be opened again.
    void setReload(std::function<void()> reload);

    // The editor's text-changed event.
    void onTextChanged();
    // Writes a change that is still waiting. False when the write failed: either the change
    // still waits (another program holds the diary; it is tried again soon) or the message has
    // been shown and the program is ending.
    bool flush();
    bool pending() const { return changedDay_.has_value(); }
    // A change still waits for another program to let go of the diary, and its text is safe in
    // the kept-text file, which the next start offers to put back.
    bool waitingButKept() const;
    // Double-click on the day label: appends the selected day's date text to the memo.
    void appendDayLabel();

  private:
    bool save(double day);
    // The save when the diary's files changed outside since the last write (see SaveTrouble).
    bool saveOverOutsideChange(double day, const std::string& text);
    // The memo the user started from on `day`, as this program last read or wrote it.
    std::optional<std::string> baseFor(double day) const;
    // Reads the memo of the record under the cursor as the base of `day`.
    void rememberBase(double day);

    MemoPanel& memo_;
    const PicturePanel& picture_;
    DeskServices& services_;
    DeskState& state_;
    MonthList& monthList_;
    std::function<void()> scheduleSave_;
    // The day whose text in the editor is not on disk yet.
    std::optional<double> changedDay_;
    std::function<void()> reload_;
    std::unique_ptr<SaveTrouble> trouble_;
    // The day's memo as last read from or written to the diary by this saver.
    std::optional<std::pair<double, std::string>> base_;
};

}  // namespace ledgerleaf
