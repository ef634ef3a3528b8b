#pragma once

#include <functional>
#include <string>

namespace ledgerleaf {

class SearchPanel;
class SkinBand;
struct DeskServices;

// The search page: runs the keyword search into the result list and opens a chosen result.
class SearchActions {
  public:
    SearchActions(SearchPanel& search, SkinBand& skin, DeskServices& services,
                  std::function<bool(double)> showDay);

    // Click on "搜索" (also Enter on any control that does not take Enter itself).
    void search();
    // The user chose the result item in `row`.
    void onResultChosen(int row);
    // Told the keyword of the last search whenever a chosen result's day is being shown.
    void setResultShown(std::function<void(const std::string&)> resultShown) {
        resultShown_ = std::move(resultShown);
    }

  private:
    SearchPanel& search_;
    SkinBand& skin_;
    DeskServices& services_;
    std::function<bool(double)> showDay_;
    std::function<void(const std::string&)> resultShown_;
    std::string keyword_;  // of the search that filled the result list
};

}  // namespace ledgerleaf
