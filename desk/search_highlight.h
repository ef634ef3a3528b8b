#pragma once

#include <string>

class QPlainTextEdit;

namespace ledgerleaf {

// Shows the keyword of a chosen search result in the memo editor: once the result's day has
// loaded, every occurrence is highlighted (extra selections: the text itself never changes) and
// the editor scrolls to the first. The highlight goes at the first edit and when a day loads.
class SearchHighlight {
  public:
    explicit SearchHighlight(QPlainTextEdit* editor) : editor_(editor) {}

    // The next day that loads shows this keyword.
    void expect(const std::string& keyword) { pending_ = keyword; }
    // A day has been loaded into the editor: the expected keyword is shown, any other
    // highlight goes.
    void onDayLoaded();
    // The memo was edited.
    void onEdited();

    // How many occurrences are highlighted now.
    int shown() const { return shown_; }

  private:
    void clear();

    QPlainTextEdit* editor_;
    std::string pending_;
    int shown_ = 0;
};

}  // namespace ledgerleaf
