#pragma once

#include <QString>

namespace ledgerleaf {

class MemoPanel;
class PicturePanel;
struct DeskServices;
struct DeskState;
class MonthList;

// The picture panel's actions: toggling the panel, storing a dropped picture file with the
// selected day, and deleting the day's picture.
class PictureActions {
  public:
    static constexpr qint64 kMaxPictureBytes = 204800;

    PictureActions(PicturePanel& picture, MemoPanel& memo, DeskServices& services, DeskState& state,
                   MonthList& monthList);

    // Click on the panel button.
    void toggle();
    // A drop on the picture box: `pathText` is the dropped path (or several, each followed by a
    // line break).
    void storeDroppedFile(const QString& pathText);
    // A drop on the panel button: opens the panel first.
    void storeDroppedOnPanelButton(const QString& pathText);
    // Left-button press on the delete "×".
    void deletePicture();

  private:
    PicturePanel& picture_;
    MemoPanel& memo_;
    DeskServices& services_;
    DeskState& state_;
    MonthList& monthList_;
};

}  // namespace ledgerleaf
