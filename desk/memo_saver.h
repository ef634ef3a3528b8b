#pragma once

#include <functional>
#include <optional>

namespace ledgerleaf {

class MemoPanel;
class PicturePanel;
struct DeskServices;
struct DeskState;
class MonthList;

// Writes every change of the memo editor to the selected day's record, together with the
// picture shown in the picture box. There is no save command.
//
// A change only marks the day as changed and asks for a save once the events already waiting
// have been handled (`scheduleSave`); the save writes the editor's whole text, so one commit
// covers every key that arrived meanwhile, however fast they come. Every path that changes the
// day or reads the record calls flush() first.
class MemoSaver {
  public:
    MemoSaver(MemoPanel& memo, const PicturePanel& picture, DeskServices& services,
              DeskState& state, MonthList& monthList, std::function<void()> scheduleSave);

    // The editor's text-changed event.
    void onTextChanged();
    // Writes a change that is still waiting. False when the write failed: the message has been
    // shown and the program is ending.
    bool flush();
    bool pending() const { return changedDay_.has_value(); }
    // Double-click on the day label: appends the selected day's date text to the memo.
    void appendDayLabel();

  private:
    bool save(double day);
    void fail(const char* message);

    MemoPanel& memo_;
    const PicturePanel& picture_;
    DeskServices& services_;
    DeskState& state_;
    MonthList& monthList_;
    std::function<void()> scheduleSave_;
    // The day whose text in the editor is not on disk yet.
    std::optional<double> changedDay_;
};

}  // namespace ledgerleaf
